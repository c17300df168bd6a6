#pragma once

#include "server/metrics/Metrics.h"  // the queue's depth
#include "server/storage/Storage.h"

#include <atomic>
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
    // A job waiting or running longer than `stallLimit` makes the service unhealthy.
    StorageService(std::unique_ptr<Storage> storage, int rankingRefreshSeconds, int rankingSize,
                   std::unique_ptr<Storage> rankingStorage = nullptr,
                   std::chrono::seconds stallLimit = std::chrono::seconds(5),
                   size_t pendingResultsLimit = 100000);
    ~StorageService();
    StorageService(const StorageService&) = delete;
    StorageService& operator=(const StorageService&) = delete;

    void FindOrCreateGuest(GuestProfile profile, AccountCallback done);
    // A result the database refuses (unreachable) is kept, oldest first, up to the
    // pending limit, and written again about once a second and before every newer one.
    void RecordGame(GameRecord record);
    // Results kept for a database that did not take them (for /metrics and tests).
    size_t PendingResults();
    // Kept results still unwritten at shutdown (after waiting `drainTime` for the
    // database) are saved in `file`; the results in `file` from an earlier run are
    // taken up now and written first. Call once, before any result.
    void KeepUnwrittenResultsIn(std::string file, std::chrono::seconds drainTime = std::chrono::seconds(5));
    // The JSON ranking of the last `days` days (7, 30 or 365). A copy younger than
    // the refresh interval is answered at once; an older one is answered at once
    // too while a rebuild is queued; with no copy yet, the answer waits for it.
    void Ranking(int days, TextCallback done);

    // For /healthz, without waiting: false while a database call has waited or run
    // longer than the stall limit, or when the last probe of the database failed.
    // Queues a new probe at most once a second.
    bool Healthy();
    // The same, saying why: empty while healthy.
    std::string HealthProblem();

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

    struct Job {
        std::chrono::steady_clock::time_point queuedAt;
        std::function<void()> run;
    };
    // One queue and thread per database connection.
    struct Worker {
        std::unique_ptr<Storage> storage;
        std::deque<Job> jobs;
        std::thread thread;
        bool running = false;
        std::chrono::steady_clock::time_point runningSince{};
    };

    void Post(Worker& worker, std::function<void()> job);
    // On the writer's thread: writes kept results in order; false at the first refusal.
    bool WritePending();
    void Run(Worker& worker);
    std::shared_ptr<const std::string> Rebuild(Storage& storage, int slot, int days);
    static int SlotOf(int days);
    bool Stalled(const Worker& worker, std::chrono::steady_clock::time_point now) const;

    const std::chrono::seconds refreshInterval;
    const int rankingSize;
    const std::chrono::seconds stallLimit;

    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    CachedRanking rankings[3];
    Worker writer;
    Worker reader;  // rankings, when a second connection was given
    // Results the database refused; only the writer thread touches the deque.
    const size_t pendingResultsLimit;
    std::deque<GameRecord> pendingResults;
    std::atomic<size_t> pendingCount{0};
    std::string unwrittenFile;  // set before the first result, then read by the writer only
    std::chrono::seconds drainTime{5};
    void SaveUnwritten();
    bool probeQueued = false;
    bool lastProbeOk = true;  // the database answered when it was opened
    std::chrono::steady_clock::time_point lastProbe{};
};

}  // namespace GomokuServer
