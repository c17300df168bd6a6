#include "server/metrics/Metrics.h"

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#ifndef GOMOKU_SERVER_VERSION
#define GOMOKU_SERVER_VERSION "unknown"
#endif

namespace GomokuServer {

namespace {

int64_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    int64_t sizePages = 0, residentPages = 0;
    statm >> sizePages >> residentPages;
    return residentPages * int64_t(sysconf(_SC_PAGESIZE));
}

int64_t OpenDescriptors() {
    std::error_code ec;
    int64_t n = 0;
    for (std::filesystem::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end; it.increment(ec))
        ++n;
    return n > 0 ? n - 1 : 0;  // less the one the listing itself holds open
}

int64_t MaxDescriptors() {
    rlimit limit{};
    return getrlimit(RLIMIT_NOFILE, &limit) == 0 ? int64_t(limit.rlim_cur) : 0;
}

}  // namespace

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
        {"gomoku_handshakes_in_progress", "gauge",
         "Connections still in their TLS, HTTP or WebSocket handshake", handshakesInProgress},
        {"gomoku_storage_queue_depth", "gauge", "Database jobs waiting for a storage worker",
         storageQueueDepth},
        {"gomoku_storage_errors_total", "counter", "Database calls that failed", storageErrors},
        {"gomoku_socket_writes_total", "counter", "WebSocket socket writes (each sends every frame queued)",
         socketWrites},
        {"gomoku_socket_read_wakeups_total", "counter",
         "WebSocket reads woken by data (each takes everything waiting)", socketReadWakeups},
    };
    std::ostringstream out;
    for (const auto& l : lines)
        out << "# HELP " << l.name << ' ' << l.help << "\n# TYPE " << l.name << ' ' << l.type << '\n'
            << l.name << ' ' << l.value.load(std::memory_order_relaxed) << '\n';
    out << relay.Render("gomoku_relay_seconds",
                        "A move from its read until the game has handled it and handed on its relay")
        << sendQueue.Render("gomoku_send_queue_seconds",
                            "A message from the game's send until its socket write")
        << storageWrites.Render("gomoku_storage_write_seconds", "Database writes: sign-ins and game results")
        << rankingRebuilds.Render("gomoku_ranking_rebuild_seconds", "Rebuilds of a cached ranking");
    const std::pair<const char*, int64_t> process[] = {
        {"process_resident_memory_bytes", ResidentBytes()},
        {"process_open_fds", OpenDescriptors()},
        {"process_max_fds", MaxDescriptors()},
    };
    for (const auto& [name, value] : process)
        out << "# TYPE " << name << " gauge\n" << name << ' ' << value << '\n';
    out << "# HELP gomoku_build_info The server's version\n# TYPE gomoku_build_info gauge\n"
        << "gomoku_build_info{version=\"" << GOMOKU_SERVER_VERSION << "\"} 1\n";
    return out.str();
}

}  // namespace GomokuServer
