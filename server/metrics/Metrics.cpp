#include "server/metrics/Metrics.h"

#include <sstream>

namespace GomokuServer {

Metrics& ServerMetrics() {
    static Metrics metrics;
    return metrics;
}

std::string Metrics::Render() const {
    struct Line {
        const char* name;
        const char* type;
        const char* help;
        const std::atomic<int64_t>& value;
    };
    const Line lines[] = {
        {"gomoku_connections_open", "gauge", "Open WebSocket connections", connectionsOpen},
        {"gomoku_connections_total", "counter", "WebSocket connections accepted", connectionsTotal},
        {"gomoku_connections_refused_total", "counter", "Connections refused by a limit", connectionsRefused},
        {"gomoku_players_signed_in", "gauge", "Signed-in players", playersSignedIn},
        {"gomoku_rooms", "gauge", "Rooms with at least one player", rooms},
        {"gomoku_games_running", "gauge", "Games in progress", gamesRunning},
        {"gomoku_games_finished_total", "counter", "Games finished", gamesFinished},
        {"gomoku_moves_relayed_total", "counter", "Moves accepted and relayed", movesRelayed},
        {"gomoku_frames_received_total", "counter", "Binary frames received", framesReceived},
        {"gomoku_frames_sent_total", "counter", "Messages sent", framesSent},
        {"gomoku_frames_dropped_total", "counter", "Frames dropped: undecodable, unknown or over the rate",
         framesDropped},
        {"gomoku_requests_ignored_total", "counter", "Requests not valid in the current state",
         requestsIgnored},
        {"gomoku_text_requests_total", "counter", "Text requests answered", textRequests},
        {"gomoku_http_requests_total", "counter", "HTTP requests served", httpRequests},
        {"gomoku_slow_readers_closed_total", "counter", "Connections closed for a full outgoing queue",
         slowReadersClosed},
        {"gomoku_floods_closed_total", "counter", "Connections closed for flooding frames or text requests",
         floodsClosed},
        {"gomoku_handshakes_replaced_total", "counter",
         "Unfinished handshakes closed to let a newcomer in at the handshake cap", handshakesReplaced},
        {"gomoku_log_lines_dropped_total", "counter", "Log lines dropped while the log's reader stalled",
         logLinesDropped},
    };
    std::ostringstream out;
    for (const auto& l : lines)
        out << "# HELP " << l.name << ' ' << l.help << "\n# TYPE " << l.name << ' ' << l.type << '\n'
            << l.name << ' ' << l.value.load(std::memory_order_relaxed) << '\n';
    return out.str();
}

}  // namespace GomokuServer
