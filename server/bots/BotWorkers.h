#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace GomokuServer {

// A fixed pool of threads for the computer opponents' engine searches, so no
// search ever runs on a network or game thread. The threads run at nice 19 under
// SCHED_IDLE ("gomoku-bots" in top -H): on a machine short of cores the relay goes first. The queue needs no
// limit of its own: each computer opponent has at most one search and one evaluation queued or running, and
// the number of opponents is capped (botMaxGames).
class BotWorkers {
public:
    explicit BotWorkers(int threads);
    ~BotWorkers();
    BotWorkers(const BotWorkers&) = delete;
    BotWorkers& operator=(const BotWorkers&) = delete;

    // Runs `job` on a worker thread. An exception from it is logged, never thrown on.
    void Submit(std::function<void()> job);
    // Jobs not yet started are dropped; running ones finish (a raised stop flag ends a search quickly).
    void Stop();
    size_t Queued();

private:
    void Run();

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
    std::vector<std::thread> threads;
};

}  // namespace GomokuServer
