#pragma once
// HTTP GET on one worker thread (libcurl), http and https only. A request is a handle that
// the main thread polls: a frame-stepped task waits until IsDone(), then reads Result().
//
//   auto request = platform::HttpClient::Get(url);
//   auto finished = [request] { return request->IsDone(); };
//   co_await platform::WaitUntil(finished);
//   const platform::HttpResult& result = request->Result();
//
// Limits: connect time-out 5 s, whole request 15 s, body at most 2 MiB (a larger one fails
// the request), at most 3 redirects and only to http or https. https verifies the server
// against the system store, plus the extra CA file when one is set.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct HttpResult {
    bool ok = false;  // transfer finished and the status was 2xx
    long status = 0;  // HTTP status, 0 when no response came
    std::vector<std::uint8_t> body;
    std::string error;  // why ok is false, for the log

    std::string Text() const { return std::string(body.begin(), body.end()); }
};

class HttpRequest {
public:
    bool IsDone() const { return done.load(std::memory_order_acquire); }
    // Valid once IsDone() is true.
    const HttpResult& Result() const { return result; }
    const std::string& Url() const { return url; }

    explicit HttpRequest(std::string u) : url(std::move(u)) {}

private:
    friend class HttpClient;
    std::string url;
    HttpResult result;
    std::atomic<bool> done{false};
};

using HttpRequestPtr = std::shared_ptr<HttpRequest>;

class HttpClient {
public:
    static constexpr long CONNECT_TIMEOUT_MS = 5000;
    static constexpr long REQUEST_TIMEOUT_MS = 15000;
    static constexpr std::size_t MAX_BODY_BYTES = 2 * 1024 * 1024;
    static constexpr long MAX_REDIRECTS = 3;
    static constexpr std::size_t MAX_PARALLEL = 8;

    // Queues a GET. Up to MAX_PARALLEL requests run side by side on the worker, the rest
    // wait in order; a slow or silent server holds back only its own requests. An address
    // that is not http:// or https:// completes at once with ok false.
    static HttpRequestPtr Get(const std::string& url);

    static void SetExtraCaFile(const std::string& path);
    // Shorter limits for tests of a server that never answers; 0 restores a default.
    static void SetTimeoutsForTests(long connectMs, long requestMs);
    // Stops the worker (the runtime's shutdown; tests): the request in flight is cut short
    // and it and every queued one complete with ok false. A later Get starts it again.
    static void Shutdown();

private:
    static void WorkerLoop();
    static void Finish(HttpRequest& request, HttpResult result);
};

}  // namespace platform
