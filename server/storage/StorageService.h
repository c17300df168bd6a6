#pragma once

#include "server/storage/Storage.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace GomokuServer {

// Runs every database call on one worker thread, so network threads never wait
// on a disk or a database server, and serves rankings from a cache.
// Callbacks run on the worker thread (or inline, for a fresh cached ranking).
class StorageService {
public:
    using AccountCallback = std::function<void(std::optional<Account>)>;
    using TextCallback = std::function<void(std::shared_ptr<const std::string>)>;

    // `rankingStorage`, when given, is a second connection to the same database:
    // rankings are rebuilt on it, on a thread of their own, so a long ranking
    // query never holds up sign-ins and results.
    StorageService(std::unique_ptr<Storage> storage, int rankingRefreshSeconds, int rankingSize,
                   std::unique_ptr<Storage> rankingStorage = nullptr);
    ~StorageService();
    StorageService(const StorageService&) = delete;
    StorageService& operator=(const StorageService&) = delete;

    void FindOrCreateGuest(GuestProfile profile, AccountCallback done);
    void RecordGame(GameRecord record);
    // The JSON ranking of the last `days` days (7, 30 or 365). A copy younger than
    // the refresh interval is answered at once; an older one is answered at once
    // too while a rebuild is queued; with no copy yet, the answer waits for it.
    void Ranking(int days, TextCallback done);

    // Finishes every queued job (results are never lost on shutdown), then joins.
    void Stop();

    static std::string RankingJson(const std::vector<RankingEntry>& entries);

private:
    struct CachedRanking {
        std::shared_ptr<const std::string> json;
        std::chrono::steady_clock::time_point builtAt{};
        bool rebuildQueued = false;
        std::vector<TextCallback> waiters;  // asked before the first copy existed
    };

    // One queue and thread per database connection.
    struct Worker {
        std::unique_ptr<Storage> storage;
        std::deque<std::function<void()>> jobs;
        std::thread thread;
    };

    void Post(Worker& worker, std::function<void()> job);
    void Run(Worker& worker);
    std::shared_ptr<const std::string> Rebuild(Storage& storage, int slot, int days);
    static int SlotOf(int days);

    const std::chrono::seconds refreshInterval;
    const int rankingSize;

    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    CachedRanking rankings[3];
    Worker writer;
    Worker reader;  // rankings, when a second connection was given
};

}  // namespace GomokuServer
