#include "server/log/Log.h"
#include "server/storage/Migrations.h"
#include "server/storage/Storage.h"
#include "server/storage/StorageService.h"
#include "tests/server/PostgresServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

namespace GomokuServer {
namespace {

using Testing::SharedPostgres;
using Testing::TempFolder;
using namespace std::chrono_literals;

int64_t NowUnix() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The same behaviour is asked of both back-ends.
class StorageBackend : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        SetLogLevel(LogLevel::Warn);
        std::string error;
        if (GetParam() == "sqlite") {
            storage = OpenSqliteStorage(folder.Path() + "/db.sqlite", error);
        } else {
            std::string why;
            auto* pg = SharedPostgres(why);
            if (!pg) GTEST_SKIP() << "PostgreSQL not available: " << why;
            static int serial = 0;
            uri = pg->NewDatabase("storage_" + std::to_string(++serial));
            storage = OpenPostgresStorage(uri, error);
        }
        ASSERT_TRUE(storage) << error;
    }

    std::unique_ptr<Storage> Reopen() {
        std::string error;
        storage.reset();
        return GetParam() == "sqlite" ? OpenSqliteStorage(folder.Path() + "/db.sqlite", error)
                                      : OpenPostgresStorage(uri, error);
    }

    TempFolder folder;
    std::string uri;
    std::unique_ptr<Storage> storage;
};

TEST_P(StorageBackend, GuestKeepsItsFirstNameAndId) {
    auto first = storage->FindOrCreateGuest({"device-1", "phone", "Guest12", "VN", 1});
    ASSERT_TRUE(first);
    EXPECT_EQ(first->userName, "Guest12");
    auto again = storage->FindOrCreateGuest({"device-1", "phone", "Guest9999", "JP", 1});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->userId, first->userId);
    EXPECT_EQ(again->userName, "Guest12");
    EXPECT_EQ(again->countryCode, "JP");
    auto other = storage->FindOrCreateGuest({"device-2", "tablet", "Guest7", "", 2});
    ASSERT_TRUE(other);
    EXPECT_NE(other->userId, first->userId);
}

TEST_P(StorageBackend, SignInCarriesThePlayersRecord) {
    auto a = *storage->FindOrCreateGuest({"a", "", "Ann", "VN", 1});
    auto b = *storage->FindOrCreateGuest({"b", "", "Bob", "JP", 1});
    EXPECT_EQ(a.wins, 0);
    EXPECT_EQ(a.games, 0);
    const int64_t now = NowUnix();
    ASSERT_TRUE(storage->RecordGame({a.userId, b.userId, false, false, 9, "five", now}));
    ASSERT_TRUE(storage->RecordGame({a.userId, b.userId, false, false, 9, "time", now}));
    ASSERT_TRUE(storage->RecordGame({b.userId, a.userId, false, false, 9, "resign", now}));
    ASSERT_TRUE(storage->RecordGame({b.userId, a.userId, true, false, 225, "full", now}));  // a draw: no win
    auto again = *storage->FindOrCreateGuest({"a", "", "Ann", "VN", 1});
    EXPECT_EQ(again.wins, 2);
    EXPECT_EQ(again.games, 4);
    auto bob = *storage->FindOrCreateGuest({"b", "", "Bob", "JP", 1});
    EXPECT_EQ(bob.wins, 1);
    EXPECT_EQ(bob.games, 4);
}

TEST_P(StorageBackend, HostileTextIsStoredAsData) {
    const std::string name = "Robert'); DROP TABLE accounts;--";
    auto a = storage->FindOrCreateGuest({"dev'ice", "x", name, "US", 1});
    ASSERT_TRUE(a);
    EXPECT_EQ(a->userName, name);
    EXPECT_TRUE(storage->FindOrCreateGuest({"dev'ice", "x", "other", "US", 1}));
}

TEST_P(StorageBackend, RankingCountsWinsInThePeriodBestFirst) {
    auto a = *storage->FindOrCreateGuest({"a", "", "Ann", "VN", 1});
    auto b = *storage->FindOrCreateGuest({"b", "", "Bob", "JP", 1});
    auto c = *storage->FindOrCreateGuest({"c", "", "Cid", "KR", 1});
    const int64_t now = NowUnix(), day = 86400;
    ASSERT_TRUE(storage->RecordGame({a.userId, b.userId, false, false, 9, "five", now}));
    ASSERT_TRUE(storage->RecordGame({a.userId, c.userId, false, true, 11, "resign", now - 2 * day}));
    ASSERT_TRUE(storage->RecordGame({b.userId, a.userId, false, false, 20, "time", now - 10 * day}));
    ASSERT_TRUE(storage->RecordGame({b.userId, c.userId, false, false, 20, "five", now - 20 * day}));
    ASSERT_TRUE(storage->RecordGame(
        {c.userId, a.userId, true, false, 225, "full", now}));  // a draw counts for nobody
    ASSERT_TRUE(storage->RecordGame({c.userId, b.userId, false, false, 30, "five", now - 400 * day}));

    auto week = storage->TopWinners(now - 7 * day, 100);
    ASSERT_EQ(week.size(), 1u);
    EXPECT_EQ(week[0].userName, "Ann");
    EXPECT_EQ(week[0].winAmount, 2);
    EXPECT_EQ(week[0].locale, "VN");

    auto month = storage->TopWinners(now - 30 * day, 100);
    ASSERT_EQ(month.size(), 2u);
    EXPECT_EQ(month[0].winAmount, 2);
    EXPECT_EQ(month[1].winAmount, 2);
    EXPECT_EQ(storage->TopWinners(now - 365 * day, 1).size(), 1u);  // the limit holds
}

TEST_P(StorageBackend, MigrationsRunOnceAndSurviveReopening) {
    const int latest = int(SchemaMigrations().size());
    EXPECT_EQ(storage->SchemaVersion(), latest);
    auto id = storage->FindOrCreateGuest({"keep", "", "Kept", "", 1})->userId;
    storage = Reopen();
    ASSERT_TRUE(storage);
    EXPECT_EQ(storage->SchemaVersion(), latest);
    EXPECT_EQ(storage->FindOrCreateGuest({"keep", "", "New", "", 1})->userId, id);
}

INSTANTIATE_TEST_SUITE_P(Backends, StorageBackend, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

TEST(StorageService, RankingAfterAResultSeesItWhenNotCaching) {
    TempFolder folder;
    std::string error;
    auto storage = OpenSqliteStorage(folder.Path() + "/db.sqlite", error);
    ASSERT_TRUE(storage) << error;
    auto a = *storage->FindOrCreateGuest({"a", "", "Ann", "VN", 1});
    auto b = *storage->FindOrCreateGuest({"b", "", "Bob", "JP", 1});
    StorageService service(std::move(storage), 0, 100);
    service.RecordGame({a.userId, b.userId, false, false, 9, "five", NowUnix()});
    std::promise<std::string> reply;
    service.Ranking(7, [&](std::shared_ptr<const std::string> json) { reply.set_value(*json); });
    auto list = nlohmann::json::parse(reply.get_future().get());
    ASSERT_TRUE(list.is_array());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["userName"], "Ann");
    EXPECT_EQ(list[0]["winAmount"], 1);
    EXPECT_EQ(list[0]["locale"], "VN");
    EXPECT_EQ(list[0]["fbId"], "0");
}

TEST(StorageService, CachedRankingIsServedAtOnceAndRebuiltLater) {
    TempFolder folder;
    std::string error;
    auto storage = OpenSqliteStorage(folder.Path() + "/db.sqlite", error);
    auto a = *storage->FindOrCreateGuest({"a", "", "Ann", "VN", 1});
    auto b = *storage->FindOrCreateGuest({"b", "", "Bob", "JP", 1});
    StorageService service(std::move(storage), 60, 100);
    std::promise<std::string> first;
    service.Ranking(30, [&](auto json) { first.set_value(*json); });
    EXPECT_EQ(first.get_future().get(), "[]");
    service.RecordGame({a.userId, b.userId, false, false, 9, "five", NowUnix()});
    // Within the refresh interval the cached copy answers, inline.
    std::string second;
    service.Ranking(30, [&](auto json) { second = *json; });
    EXPECT_EQ(second, "[]");
}

TEST(StorageService, StopFinishesQueuedResults) {
    TempFolder folder;
    std::string error;
    const std::string path = folder.Path() + "/db.sqlite";
    std::string a, b;
    {
        auto storage = OpenSqliteStorage(path, error);
        a = storage->FindOrCreateGuest({"a", "", "Ann", "VN", 1})->userId;
        b = storage->FindOrCreateGuest({"b", "", "Bob", "JP", 1})->userId;
        StorageService service(std::move(storage), 0, 100);
        for (int i = 0; i < 500; ++i) service.RecordGame({a, b, false, false, 9, "five", NowUnix()});
        service.Stop();
    }
    auto reopened = OpenSqliteStorage(path, error);
    auto top = reopened->TopWinners(0, 10);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].winAmount, 500);
}

// A database that refuses results while it is "down", and notes those it took.
class FlakyStorage final : public Storage {
public:
    explicit FlakyStorage(std::atomic<bool>& down, std::vector<std::string>& written, std::mutex& m)
        : down(down), written(written), m(m) {}
    std::optional<Account> FindOrCreateGuest(const GuestProfile&) override { return std::nullopt; }
    bool RecordGame(const GameRecord& record) override {
        if (down) return false;
        std::lock_guard lock(m);
        written.push_back(record.winnerId);
        return true;
    }
    std::vector<RankingEntry> TopWinners(int64_t, int) override { return {}; }
    int SchemaVersion() override { return down ? 0 : 1; }

private:
    std::atomic<bool>& down;
    std::vector<std::string>& written;
    std::mutex& m;
};

TEST(StorageService, ResultsRefusedByTheDatabaseAreKeptInOrderUpToTheLimitAndWrittenLater) {
    std::atomic<bool> down{true};
    std::vector<std::string> written;
    std::mutex m;
    StorageService service(std::make_unique<FlakyStorage>(down, written, m), 0, 100, nullptr,
                           std::chrono::seconds(5), 3);
    for (const char* winner : {"1", "2", "3", "4"})
        service.RecordGame({winner, "9", false, false, 9, "five", 1});
    for (int i = 0; i < 200 && service.PendingResults() < 3; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(service.PendingResults(), 3u) << "the oldest goes when the kept results are full";

    down = false;  // back: the kept ones go first, about a second later or before the next result
    service.RecordGame({"5", "9", false, false, 9, "five", 1});
    service.Stop();
    EXPECT_EQ(service.PendingResults(), 0u);
    std::lock_guard lock(m);
    EXPECT_EQ(written, (std::vector<std::string>{"2", "3", "4", "5"}));
}

TEST(StorageService, KeptResultsAreRetriedWithoutANewOne) {
    std::atomic<bool> down{true};
    std::vector<std::string> written;
    std::mutex m;
    StorageService service(std::make_unique<FlakyStorage>(down, written, m), 0, 100);
    service.RecordGame({"7", "9", false, false, 9, "time", 1});
    for (int i = 0; i < 200 && service.PendingResults() == 0; ++i) std::this_thread::sleep_for(10ms);
    down = false;
    for (int i = 0; i < 300 && service.PendingResults() > 0; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(service.PendingResults(), 0u);
    std::lock_guard lock(m);
    EXPECT_EQ(written, std::vector<std::string>{"7"});
}

TEST(StorageService, ResultsStillUnwrittenAtShutdownWaitInAFileForTheNextRun) {
    TempFolder folder;
    const std::string file = folder.Path() + "/kept/unwritten-results.jsonl";
    std::atomic<bool> down{true};
    std::vector<std::string> written;
    std::mutex m;
    {
        StorageService service(std::make_unique<FlakyStorage>(down, written, m), 0, 100);
        service.KeepUnwrittenResultsIn(file, std::chrono::seconds(0));
        service.RecordGame({"1", "9", false, true, 31, "five", 1700000000});
        service.RecordGame({"2", "9", true, false, 225, "full", 1700000001});
        service.Stop();  // the database never came back
    }
    ASSERT_TRUE(std::filesystem::exists(file));
    {
        std::ofstream damaged(file, std::ios::app);
        damaged << "{\"winner\": 3}\n";  // a line cut short is skipped, not fatal
    }
    down = false;
    StorageService next(std::make_unique<FlakyStorage>(down, written, m), 0, 100);
    next.KeepUnwrittenResultsIn(file, std::chrono::seconds(0));
    next.RecordGame({"4", "9", false, false, 9, "resign", 1700000002});
    next.Stop();
    EXPECT_FALSE(std::filesystem::exists(file));
    std::lock_guard lock(m);
    EXPECT_EQ(written, (std::vector<std::string>{"1", "2", "4"}));
}

}  // namespace
}  // namespace GomokuServer
