#include "server/metrics/MeasuredStorage.h"

#include "server/metrics/Metrics.h"

#include <chrono>

namespace GomokuServer {
namespace {

class Measured final : public Storage {
public:
    explicit Measured(std::unique_ptr<Storage> inner) : inner(std::move(inner)) {}

    std::optional<Account> FindOrCreateGuest(const GuestProfile& profile) override {
        const auto start = std::chrono::steady_clock::now();
        auto account = inner->FindOrCreateGuest(profile);
        ServerMetrics().storageWrites.ObserveSince(start);
        if (!account) ServerMetrics().storageErrors++;
        return account;
    }
    bool RecordGame(const GameRecord& record) override {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = inner->RecordGame(record);
        ServerMetrics().storageWrites.ObserveSince(start);
        if (!ok) ServerMetrics().storageErrors++;
        return ok;
    }
    std::vector<RankingEntry> TopWinners(int64_t sinceUnix, int limit) override {
        const auto start = std::chrono::steady_clock::now();
        auto entries = inner->TopWinners(sinceUnix, limit);
        ServerMetrics().rankingRebuilds.ObserveSince(start);
        return entries;
    }
    int SchemaVersion() override {
        const int version = inner->SchemaVersion();
        if (version <= 0) ServerMetrics().storageErrors++;
        return version;
    }

private:
    std::unique_ptr<Storage> inner;
};

}  // namespace

std::unique_ptr<Storage> MeasuredStorage(std::unique_ptr<Storage> storage) {
    if (!storage) return nullptr;
    return std::make_unique<Measured>(std::move(storage));
}

}  // namespace GomokuServer
