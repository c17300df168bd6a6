#include "server/storage/StorageService.h"

#include "server/log/Log.h"

#include <nlohmann/json.hpp>

#include <cassert>
#include <filesystem>
#include <fstream>

namespace GomokuServer {

namespace {
constexpr auto PROBE_INTERVAL = std::chrono::seconds(1);
// Kept results are tried again this often while the database is away.
constexpr auto RETRY_INTERVAL = std::chrono::seconds(1);

nlohmann::json RecordJson(const GameRecord& r) {
    return {{"winner", r.winnerId}, {"loser", r.loserId}, {"draw", r.draw},      {"blocked", r.blockedRule},
            {"moves", r.moves},     {"reason", r.reason}, {"endedAt", r.endedAt}};
}

std::optional<GameRecord> RecordFrom(const std::string& line) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    try {
        return GameRecord{j.at("winner").get<std::string>(), j.at("loser").get<std::string>(),
                          j.at("draw").get<bool>(),          j.at("blocked").get<bool>(),
                          j.at("moves").get<int>(),          j.at("reason").get<std::string>(),
                          j.at("endedAt").get<int64_t>()};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
}  // namespace

StorageService::StorageService(std::unique_ptr<Storage> storage, int rankingRefreshSeconds, int rankingSize,
                               std::unique_ptr<Storage> rankingStorage, std::chrono::seconds stallLimit,
                               size_t pendingResultsLimit)
    : refreshInterval(rankingRefreshSeconds),
      rankingSize(rankingSize),
      stallLimit(stallLimit),
      pendingResultsLimit(pendingResultsLimit) {
    writer.storage = std::move(storage);
    reader.storage = std::move(rankingStorage);
    writer.thread = std::thread([this] { Run(writer); });
    if (reader.storage) reader.thread = std::thread([this] { Run(reader); });
}

StorageService::~StorageService() {
    Stop();
}

void StorageService::Stop() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    if (writer.thread.joinable()) writer.thread.join();
    if (reader.thread.joinable()) reader.thread.join();
}

void StorageService::Post(Worker& worker, std::function<void()> job) {
    {
        std::lock_guard lock(mutex);
        worker.jobs.push_back({std::chrono::steady_clock::now(), std::move(job)});
    }
    ServerMetrics().storageQueueDepth++;
    wake.notify_all();
}

void StorageService::Run(Worker& worker) {
    const bool writes = &worker == &writer;
    std::chrono::steady_clock::time_point drainUntil{};
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex);
            worker.running = false;
            const auto pending = [&] { return writes && pendingCount > 0; };
            if (pending())
                wake.wait_for(lock, RETRY_INTERVAL, [&] { return !worker.jobs.empty(); });
            else
                wake.wait(lock, [&] { return stopping || !worker.jobs.empty(); });
            if (worker.jobs.empty() && pending()) {
                // Kept results: try again now (also while stopping, for a little while).
                if (stopping) {
                    const auto now = std::chrono::steady_clock::now();
                    if (drainUntil == std::chrono::steady_clock::time_point{}) drainUntil = now + drainTime;
                    if (now >= drainUntil) {
                        lock.unlock();
                        SaveUnwritten();
                        return;
                    }
                }
                lock.unlock();
                WritePending();
                continue;
            }
            if (worker.jobs.empty()) return;  // stopping, and everything written
            job = std::move(worker.jobs.front().run);
            worker.jobs.pop_front();
            ServerMetrics().storageQueueDepth--;
            worker.running = true;
            worker.runningSince = std::chrono::steady_clock::now();
        }
        job();
    }
}

void StorageService::FindOrCreateGuest(GuestProfile profile, AccountCallback done) {
    Post(writer, [this, profile = std::move(profile), done = std::move(done)] {
        done(writer.storage->FindOrCreateGuest(profile));
    });
}

void StorageService::RecordGame(GameRecord record) {
    Post(writer, [this, record = std::move(record)] {
        // Older kept results go first, so results reach the database in the order games ended.
        if (WritePending() && writer.storage->RecordGame(record)) return;
        if (pendingResults.size() >= pendingResultsLimit) {
            LogError("result_dropped",
                     {{"reason", "pending results full"}, {"winner", pendingResults.front().winnerId}});
            pendingResults.pop_front();
        }
        if (pendingResults.empty()) LogWarn("results_kept", {{"reason", "database refused a result"}});
        pendingResults.push_back(record);
        pendingCount = pendingResults.size();
    });
}

bool StorageService::WritePending() {
    if (pendingResults.empty()) return true;
    while (!pendingResults.empty()) {
        if (!writer.storage->RecordGame(pendingResults.front())) return false;
        pendingResults.pop_front();
        pendingCount = pendingResults.size();
        if (pendingResults.empty()) LogInfo("results_written", {{"reason", "database back"}});
    }
    return true;
}

size_t StorageService::PendingResults() {
    return pendingCount;
}

void StorageService::KeepUnwrittenResultsIn(std::string file, std::chrono::seconds drain) {
    unwrittenFile = std::move(file);
    drainTime = drain;
    Post(writer, [this] {
        std::ifstream in(unwrittenFile);
        if (!in) return;
        size_t taken = 0, bad = 0;
        for (std::string line; std::getline(in, line);) {
            if (line.empty()) continue;
            if (auto record = RecordFrom(line)) {
                pendingResults.push_back(*record);
                ++taken;
            } else {
                ++bad;
            }
        }
        in.close();
        std::error_code ec;
        std::filesystem::remove(unwrittenFile, ec);  // in memory now; saved again if still unwritten at exit
        pendingCount = pendingResults.size();
        LogInfo(
            "results_taken_up",
            {{"file", unwrittenFile}, {"count", std::to_string(taken)}, {"unreadable", std::to_string(bad)}});
        WritePending();
    });
}

void StorageService::SaveUnwritten() {
    const std::string count = std::to_string(pendingResults.size());
    if (unwrittenFile.empty()) return LogError("results_not_written", {{"count", count}});
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(unwrittenFile).parent_path(), ec);
    std::ofstream out(unwrittenFile, std::ios::app);
    for (const auto& r : pendingResults) out << RecordJson(r).dump() << '\n';
    out.close();
    if (!out) return LogError("results_not_written", {{"count", count}, {"file", unwrittenFile}});
    LogWarn("results_saved", {{"count", count}, {"file", unwrittenFile}});
    pendingResults.clear();
    pendingCount = 0;
}

bool StorageService::Stalled(const Worker& worker, std::chrono::steady_clock::time_point now) const {
    return (worker.running && now - worker.runningSince > stallLimit) ||
           (!worker.jobs.empty() && now - worker.jobs.front().queuedAt > stallLimit);
}

bool StorageService::Healthy() {
    return HealthProblem().empty();
}

std::string StorageService::HealthProblem() {
    const auto now = std::chrono::steady_clock::now();
    std::string problem;
    bool probe = false;
    {
        std::lock_guard lock(mutex);
        if (!lastProbeOk)
            problem = "the database did not answer its last probe";
        else if (Stalled(writer, now))
            problem = "a write has waited or run longer than " + std::to_string(stallLimit.count()) + " s";
        else if (reader.storage && Stalled(reader, now))
            problem = "a ranking rebuild has waited or run longer than " +
                      std::to_string(stallLimit.count()) + " s";
        if (!probeQueued && !stopping && now - lastProbe >= PROBE_INTERVAL) probeQueued = probe = true;
    }
    if (probe)
        Post(writer, [this] {
            const bool ok = writer.storage->SchemaVersion() > 0;  // a query the database must answer
            std::lock_guard lock(mutex);
            lastProbeOk = ok;
            lastProbe = std::chrono::steady_clock::now();
            probeQueued = false;
        });
    return problem;
}

int StorageService::SlotOf(int days) {
    assert((days == 7 || days == 30 || days == 365) && "the text request parser accepts only these periods");
    return days == 7 ? 0 : days == 30 ? 1 : 2;
}

std::shared_ptr<const std::string> StorageService::Rebuild(Storage& storage, int slot, int days) {
    const auto nowUnix =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    auto json = std::make_shared<const std::string>(
        RankingJson(storage.TopWinners(nowUnix - int64_t(days) * 86400, rankingSize)));
    std::vector<TextCallback> waiting;
    {
        std::lock_guard lock(mutex);
        auto& entry = rankings[slot];
        entry.json = json;
        entry.builtAt = std::chrono::steady_clock::now();
        entry.rebuildQueued = false;
        waiting.swap(entry.waiters);
    }
    for (auto& done : waiting) done(json);
    return json;
}

void StorageService::Ranking(int days, TextCallback done) {
    const int slot = SlotOf(days);
    if (refreshInterval.count() == 0) {
        // No caching: answer after every write queued before this request.
        Post(writer,
             [this, slot, days, done = std::move(done)] { done(Rebuild(*writer.storage, slot, days)); });
        return;
    }
    std::shared_ptr<const std::string> cached;
    bool queueRebuild = false;
    {
        std::lock_guard lock(mutex);
        auto& entry = rankings[slot];
        cached = entry.json;
        const bool fresh = cached && std::chrono::steady_clock::now() - entry.builtAt < refreshInterval;
        if (!cached) entry.waiters.push_back(std::move(done));  // the one rebuild answers them all
        if (!fresh && !entry.rebuildQueued) {
            entry.rebuildQueued = true;
            queueRebuild = true;
        }
    }
    // One rebuild at a time per period; meanwhile the older copy answers.
    Worker& rebuilder = reader.storage ? reader : writer;
    if (queueRebuild)
        Post(rebuilder, [this, &rebuilder, slot, days] { Rebuild(*rebuilder.storage, slot, days); });
    if (cached) done(cached);
}

std::string StorageService::RankingJson(const std::vector<RankingEntry>& entries) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& e : entries)
        list.push_back({{"locale", e.locale},
                        {"userName", e.userName},
                        {"winAmount", e.winAmount},
                        {"fbId", std::to_string(e.fbId)}});
    return list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace GomokuServer
