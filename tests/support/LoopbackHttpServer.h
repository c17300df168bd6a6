#pragma once
// An HTTP/1.1 server on 127.0.0.1 (or HTTPS with a throw-away certificate) with scripted routes, for tests of
// downloads: a route can answer, answer late, never answer, send a body shorter than its Content-Length,
// stream a large generated body, or close without an answer. Every request is counted by target, so a test
// can also check that no request was made at all. One request per connection (answers carry "Connection:
// close"). The destructor closes everything and stops the thread.
//
//   test_support::LoopbackHttpServer server;
//   server.SetRoute("/config.json", {.contentType = "application/json", .body = "{}"});
//   auto request = platform::HttpClient::Get(server.Url("/config.json"));
//   ...
//   EXPECT_EQ(server.RequestCount("/config.json"), 1);
//
// A target without a route is answered 404 with the body "not found".
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

class LoopbackHttpServer {
public:
    struct Route {
        int status = 200;
        std::string contentType = "text/plain";
        std::string body{};
        // Extra header lines, e.g. {"Location", "/elsewhere"} for a redirect.
        std::vector<std::pair<std::string, std::string>> headers{};
        // Waits this long before answering.
        std::chrono::milliseconds delay{0};
        // Reads the request and holds the socket open, unanswered, until the server ends.
        bool neverAnswer = false;
        // Reads the request and closes the connection without a byte of answer.
        bool closeWithoutAnswer = false;
        // When larger than the body: Content-Length says this, the body is sent, then the
        // connection closes (a truncated transfer).
        std::size_t declaredLength = 0;
        // When not 0: a generated body of this many bytes in place of `body`, written as the
        // client reads it (so 50 MB costs no memory here).
        std::size_t streamedBytes = 0;
        // false: no Content-Length; the body ends when the connection closes.
        bool sendContentLength = true;
    };

    struct Options {
        // https with a self-signed certificate for 127.0.0.1 and localhost; CaFile() names
        // its PEM for the client's extra CA file.
        bool tls = false;
    };

    LoopbackHttpServer();
    explicit LoopbackHttpServer(Options options);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    std::uint16_t Port() const;
    // "http://127.0.0.1:PORT" + target (https:// with tls).
    std::string Url(const std::string& target, const std::string& host = "127.0.0.1") const;
    // PEM of the self-signed certificate (tls only; removed by the destructor).
    std::string CaFile() const;

    // Routes match the request target exactly, or else its path without the query.
    void SetRoute(const std::string& target, Route route);

    // Requests whose head was read, by target as sent (query included), and in all.
    int RequestCount(const std::string& target) const;
    int TotalRequests() const;
    bool WaitForRequests(int total, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
    // The request head (request line and headers) of the last request to this target.
    std::string LastRequestHead(const std::string& target) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace test_support
