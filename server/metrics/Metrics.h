#pragma once

#include "server/metrics/Histogram.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace GomokuServer {

// Process-wide counters and gauges, rendered in the Prometheus text format.
// Everything is relaxed atomics: exact ordering between counters does not matter.
struct Metrics {
    std::atomic<int64_t> connectionsOpen{0};
    std::atomic<int64_t> connectionsTotal{0};
    std::atomic<int64_t> connectionsRefused{0};
    std::atomic<int64_t> playersSignedIn{0};
    std::atomic<int64_t> rooms{0};
    std::atomic<int64_t> gamesRunning{0};
    std::atomic<int64_t> gamesFinished{0};
    std::atomic<int64_t> movesRelayed{0};
    std::atomic<int64_t> framesReceived{0};
    std::atomic<int64_t> framesSent{0};
    std::atomic<int64_t> framesDropped{0};    // undecodable, unknown, over the rate
    std::atomic<int64_t> requestsIgnored{0};  // decoded, but not valid in the current state
    std::atomic<int64_t> textRequests{0};
    std::atomic<int64_t> httpRequests{0};
    std::atomic<int64_t> slowReadersClosed{0};
    std::atomic<int64_t> floodsClosed{0};        // frame or text requests far over the rate
    std::atomic<int64_t> logLinesDropped{0};     // the log's reader stalled and its queue was full
    std::atomic<int64_t> handshakesReplaced{0};  // the oldest unfinished handshake, closed for a newcomer
    std::atomic<int64_t> handshakesInProgress{0};
    std::atomic<int64_t> storageQueueDepth{0};  // database jobs waiting, not yet running
    std::atomic<int64_t> storageErrors{0};      // database calls that failed
    std::atomic<int64_t> socketWrites{0};       // WebSocket writes: each carries every frame queued
    std::atomic<int64_t> socketReadWakeups{0};  // WebSocket reads woken: each takes all that is there

    // A move from its read on a network thread until the game has handled it and
    // handed its relay to the network threads.
    Histogram relay;
    // A frame from the game's send until its write to the socket.
    Histogram sendQueue;
    // A database call that writes: a sign-in's find-or-create, a game's result.
    Histogram storageWrites;
    Histogram rankingRebuilds;

    // Everything above, the process's memory and descriptors, and the build.
    std::string Render() const;
};

Metrics& ServerMetrics();

}  // namespace GomokuServer
