#include "server/storage/StorageService.h"

#include <nlohmann/json.hpp>

#include <cassert>

namespace GomokuServer {

StorageService::StorageService(std::unique_ptr<Storage> storage, int rankingRefreshSeconds, int rankingSize)
    : storage(std::move(storage)), refreshInterval(rankingRefreshSeconds), rankingSize(rankingSize),
      worker([this] { Run(); }) {}

StorageService::~StorageService() { Stop(); }

void StorageService::Stop() {
    {
        std::lock_guard lock(mutex);
        if (stopping && !worker.joinable()) return;
        stopping = true;
    }
    wake.notify_all();
    if (worker.joinable()) worker.join();
}

void StorageService::Post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex);
        jobs.push_back(std::move(job));
    }
    wake.notify_one();
}

void StorageService::Run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return stopping || !jobs.empty(); });
            if (jobs.empty()) return; // stopping, and everything written
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        job();
    }
}

void StorageService::FindOrCreateGuest(GuestProfile profile, AccountCallback done) {
    Post([this, profile = std::move(profile), done = std::move(done)] { done(storage->FindOrCreateGuest(profile)); });
}

void StorageService::RecordGame(GameRecord record) {
    Post([this, record = std::move(record)] { storage->RecordGame(record); });
}

int StorageService::SlotOf(int days) {
    assert((days == 7 || days == 30 || days == 365) && "the text request parser accepts only these periods");
    return days == 7 ? 0 : days == 30 ? 1 : 2;
}

std::shared_ptr<const std::string> StorageService::Rebuild(int slot, int days) {
    const auto nowUnix = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch()).count();
    auto json = std::make_shared<const std::string>(RankingJson(storage->TopWinners(nowUnix - int64_t(days) * 86400, rankingSize)));
    std::lock_guard lock(mutex);
    rankings[slot] = {json, std::chrono::steady_clock::now(), false};
    return json;
}

void StorageService::Ranking(int days, TextCallback done) {
    const int slot = SlotOf(days);
    std::shared_ptr<const std::string> cached;
    bool queueRebuild = false;
    {
        std::lock_guard lock(mutex);
        auto& entry = rankings[slot];
        const bool fresh = entry.json && refreshInterval.count() > 0 &&
                           std::chrono::steady_clock::now() - entry.builtAt < refreshInterval;
        if (fresh || (entry.json && refreshInterval.count() > 0)) cached = entry.json;
        if (!fresh && cached && !entry.rebuildQueued) {
            entry.rebuildQueued = true;
            queueRebuild = true;
        }
    }
    if (cached) {
        done(cached);
        if (queueRebuild) Post([this, slot, days] { Rebuild(slot, days); });
        return;
    }
    // No copy yet (or no caching): answer after every write queued before us.
    Post([this, slot, days, done = std::move(done)] { done(Rebuild(slot, days)); });
}

std::string StorageService::RankingJson(const std::vector<RankingEntry>& entries) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& e : entries)
        list.push_back({{"locale", e.locale}, {"userName", e.userName}, {"winAmount", e.winAmount}, {"fbId", std::to_string(e.fbId)}});
    return list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace GomokuServer
