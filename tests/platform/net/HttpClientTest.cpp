#include "platform/net/HttpClient.h"

#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace std::chrono_literals;
using platform::HttpClient;
using platform::HttpRequestPtr;
using test_support::LoopbackHttpServer;
using Route = LoopbackHttpServer::Route;

bool WaitDone(const HttpRequestPtr& request, std::chrono::milliseconds timeout = 10s) {
    auto until = std::chrono::steady_clock::now() + timeout;
    while (!request->IsDone()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

class HttpClientTest : public ::testing::Test {
protected:
    void TearDown() override {
        HttpClient::Shutdown();
        HttpClient::SetTimeoutsForTests(0, 0);
        HttpClient::SetExtraCaFile("");
    }
    LoopbackHttpServer server;
};

TEST_F(HttpClientTest, AnswersByRoute) {
    const std::size_t limit = HttpClient::MAX_BODY_BYTES;
    server.SetRoute("/hello.txt", {.body = "hello"});
    server.SetRoute("/at-limit", {.streamedBytes = limit});
    server.SetRoute("/big", {.streamedBytes = 50u << 20});
    server.SetRoute("/big-unannounced", {.streamedBytes = 50u << 20, .sendContentLength = false});
    server.SetRoute("/truncated", {.body = "abc", .declaredLength = 100});
    server.SetRoute("/hang-up", {.closeWithoutAnswer = true});
    server.SetRoute("/error", {.status = 500, .body = "oops"});
    server.SetRoute("/moved", {.status = 302, .headers = {{"Location", "/hello.txt"}}});
    server.SetRoute("/r1", {.status = 302, .headers = {{"Location", "/r2"}}});
    server.SetRoute("/r2", {.status = 302, .headers = {{"Location", "/r3"}}});
    server.SetRoute("/r3", {.status = 302, .headers = {{"Location", "/moved"}}});  // 4th hop: one too many
    server.SetRoute("/to-file", {.status = 302, .headers = {{"Location", "file:///etc/passwd"}}});

    struct Case {
        const char* target;
        bool ok;
        long status;
        std::size_t bodyBytes;
    };
    const Case cases[] = {
        {"/hello.txt", true, 200, 5}, {"/missing", false, 404, 0},         {"/at-limit", true, 200, limit},
        {"/big", false, 200, 0},      {"/big-unannounced", false, 200, 0}, {"/truncated", false, 200, 0},
        {"/hang-up", false, 0, 0},    {"/error", false, 500, 0},           {"/moved", true, 200, 5},
        {"/r1", false, 302, 0},       {"/to-file", false, 302, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        auto request = HttpClient::Get(server.Url(c.target));
        ASSERT_TRUE(WaitDone(request));
        const auto& result = request->Result();
        EXPECT_EQ(result.ok, c.ok) << result.error;
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.body.size(), c.bodyBytes);
        EXPECT_EQ(result.error.empty(), c.ok);
    }
    // /moved directly and as the third hop from /r1, whose fourth hop was not taken.
    EXPECT_EQ(server.RequestCount("/moved"), 2);
    EXPECT_EQ(server.RequestCount("/hello.txt"), 2);
    EXPECT_EQ(server.RequestCount("/etc/passwd"), 0);
}

TEST_F(HttpClientTest, OversizedBodiesSayWhy) {
    server.SetRoute("/big", {.streamedBytes = 50u << 20});
    server.SetRoute("/big-unannounced", {.streamedBytes = 50u << 20, .sendContentLength = false});
    for (const char* target : {"/big", "/big-unannounced"}) {
        auto request = HttpClient::Get(server.Url(target));
        ASSERT_TRUE(WaitDone(request));
        EXPECT_NE(request->Result().error.find("body over"), std::string::npos) << request->Result().error;
    }
}

// The extra CA file joins the system store (which alone refuses the throw-away certificate).
TEST_F(HttpClientTest, HttpsVerifiesTheServerAgainstTheExtraCaFile) {
    LoopbackHttpServer secure({.tls = true});
    secure.SetRoute("/config.json", {.contentType = "application/json", .body = "{}"});
    HttpClient::SetExtraCaFile(secure.CaFile());
    for (const char* host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        auto request = HttpClient::Get(secure.Url("/config.json", host));
        ASSERT_TRUE(WaitDone(request));
        EXPECT_TRUE(request->Result().ok) << request->Result().error;
        EXPECT_EQ(request->Result().Text(), "{}");
    }
    HttpClient::SetExtraCaFile("");
    auto refused = HttpClient::Get(secure.Url("/config.json"));
    ASSERT_TRUE(WaitDone(refused));
    EXPECT_FALSE(refused->Result().ok);
    EXPECT_NE(refused->Result().error.find("certificate"), std::string::npos) << refused->Result().error;
    EXPECT_EQ(secure.TotalRequests(), 2);  // the refused one never sent its request
}

TEST_F(HttpClientTest, ServerThatNeverAnswersHitsTheTimeout) {
    HttpClient::SetTimeoutsForTests(500, 700);
    server.SetRoute("/never", {.neverAnswer = true});
    auto request = HttpClient::Get(server.Url("/never"));
    ASSERT_TRUE(WaitDone(request, 5s));
    EXPECT_FALSE(request->Result().ok);
    EXPECT_EQ(request->Result().status, 0);
    EXPECT_EQ(server.RequestCount("/never"), 1);
}

TEST_F(HttpClientTest, OtherSchemesAreRefusedAtOnceWithoutTraffic) {
    for (std::string url : {std::string("ftp://127.0.0.1:") + std::to_string(server.Port()) + "/x",
                            std::string("file:///etc/passwd"), std::string("gopher://127.0.0.1/"),
                            std::string("127.0.0.1/x"), std::string("http://"), std::string("")}) {
        SCOPED_TRACE(url);
        auto request = HttpClient::Get(url);
        EXPECT_TRUE(request->IsDone());  // no waiting for the worker
        EXPECT_FALSE(request->Result().ok);
        EXPECT_FALSE(request->Result().error.empty());
    }
    EXPECT_EQ(server.TotalRequests(), 0);
}

// Side by side: a slow or silent server holds back only its own requests.
TEST_F(HttpClientTest, ASlowRequestDoesNotHoldBackTheOthers) {
    server.SetRoute("/never", {.neverAnswer = true});
    server.SetRoute("/quick", {.body = "quick"});
    auto silent = HttpClient::Get(server.Url("/never"));
    std::vector<HttpRequestPtr> quick;
    for (int i = 0; i < 12; ++i)
        quick.push_back(HttpClient::Get(server.Url("/quick?i=" + std::to_string(i))));
    for (const auto& r : quick) {
        ASSERT_TRUE(WaitDone(r, 5s)) << r->Url();
        EXPECT_TRUE(r->Result().ok) << r->Url() << ": " << r->Result().error;
    }
    EXPECT_FALSE(silent->IsDone()) << "the silent server's request waits for its own time-out";
}

// Shutdown cuts the requests in flight short and completes the queued ones.
TEST_F(HttpClientTest, ShutdownCompletesEveryRequest) {
    server.SetRoute("/never", {.neverAnswer = true});
    std::vector<HttpRequestPtr> requests;
    for (std::size_t i = 0; i < HttpClient::MAX_PARALLEL + 2; ++i)
        requests.push_back(HttpClient::Get(server.Url("/never?" + std::to_string(i))));
    ASSERT_TRUE(server.WaitForRequests(static_cast<int>(HttpClient::MAX_PARALLEL)));
    HttpClient::Shutdown();
    for (const auto& r : requests) {
        EXPECT_TRUE(r->IsDone()) << r->Url();
        EXPECT_FALSE(r->Result().ok) << r->Url();
    }
    EXPECT_EQ(server.RequestCount("/never?" + std::to_string(HttpClient::MAX_PARALLEL + 1)), 0)
        << "past the parallel limit a request waits its turn";

    server.SetRoute("/after", {.body = "again"});
    auto after = HttpClient::Get(server.Url("/after"));
    ASSERT_TRUE(WaitDone(after));
    EXPECT_EQ(after->Result().Text(), "again");
}

}  // namespace
