#include "server/http/CountryLookup.h"
#include "server/http/HttpRoutes.h"
#include "server/metrics/Histogram.h"
#include "server/metrics/MeasuredStorage.h"
#include "server/metrics/Metrics.h"
#include "server/storage/StorageService.h"
#include "tests/server/TempFolder.h"

#include <gtest/gtest.h>

#include <thread>

using namespace GomokuServer;
using GomokuServer::Testing::TempFolder;
using namespace std::chrono_literals;

namespace {

// A database that has gone away: every call fails, as the back-ends report failures.
class FailingStorage final : public Storage {
public:
    std::optional<Account> FindOrCreateGuest(const GuestProfile&) override { return std::nullopt; }
    bool RecordGame(const GameRecord&) override { return false; }
    std::vector<RankingEntry> TopWinners(int64_t, int) override { return {}; }
    int SchemaVersion() override { return 0; }
};

// /healthz polled for up to `wait`, until it gives `status`.
HttpReply HealthzUntil(const HttpRoutes& routes, int status, std::chrono::milliseconds wait) {
    HttpReply reply = routes.Get("/healthz", "127.0.0.1");
    for (auto end = std::chrono::steady_clock::now() + wait;
         reply.status != status && std::chrono::steady_clock::now() < end;) {
        std::this_thread::sleep_for(20ms);
        reply = routes.Get("/healthz", "127.0.0.1");
    }
    return reply;
}

}  // namespace

TEST(OperatorView, HealthzChecksTheDatabase) {
    CountryLookup lookup({}, "US");
    {
        StorageService failing(MeasuredStorage(std::make_unique<FailingStorage>()), 0, 100);
        HttpRoutes routes(lookup, [&] { return failing.HealthProblem(); });
        const auto errorsBefore = ServerMetrics().storageErrors.load();
        failing.RecordGame({"1", "2", false, false, 9, "five", 0});
        // The first /healthz queues a probe; its failure answers the next ones.
        const auto reply = HealthzUntil(routes, 503, 3s);
        EXPECT_EQ(reply.status, 503);
        EXPECT_EQ(reply.body, "storage unavailable: the database did not answer its last probe\n");
        EXPECT_GE(ServerMetrics().storageErrors.load(), errorsBefore + 2) << "the failed write and probe";
    }
    TempFolder folder;
    std::string error;
    auto sqlite = OpenSqliteStorage(folder.Path() + "/ok.sqlite", error);
    ASSERT_TRUE(sqlite) << error;
    StorageService working(std::move(sqlite), 0, 100);
    HttpRoutes routes(lookup, [&] { return working.HealthProblem(); });
    EXPECT_EQ(routes.Get("/healthz", "").status, 200);
    std::this_thread::sleep_for(1100ms);  // past the probe interval: a second probe has answered
    const auto reply = routes.Get("/healthz", "");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "ok\n");
}

TEST(OperatorView, HistogramBucketsAreCumulative) {
    Histogram h;
    for (std::chrono::nanoseconds d : {30us, 30us, 700us, 3000us, 20000000us}) h.Observe(d);
    const std::string text = h.Render("t_seconds", "test");
    for (const char* line : {"# TYPE t_seconds histogram\n", "t_seconds_bucket{le=\"5e-05\"} 2\n",
                             "t_seconds_bucket{le=\"0.0005\"} 2\n", "t_seconds_bucket{le=\"0.001\"} 3\n",
                             "t_seconds_bucket{le=\"0.005\"} 4\n", "t_seconds_bucket{le=\"10\"} 4\n",
                             "t_seconds_bucket{le=\"+Inf\"} 5\n", "t_seconds_count 5\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    EXPECT_NE(text.find("t_seconds_sum 20.00376"), std::string::npos) << text;
}
