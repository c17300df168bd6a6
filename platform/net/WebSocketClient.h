#pragma once
// A WebSocket client (ws and wss) for one connection. Every client of the run shares one
// network thread; events and send completions are raised on that thread, never on the main
// thread, so a listener must only record what it is told (and let the main thread act).
//
//   auto ws = platform::WebSocketClient::Create("wss://host:443/gomoku");
//   ws->SetListener(listener);      // before ConnectAsync
//   ws->SetReportPings(true);
//   ws->ConnectAsync();
//   ws->SendAsync(bytes, [](bool ok) { ... });
//
// A received ping is answered by the client itself (the listener is only told when pings are
// reported). wss verifies the server's certificate and host name against the system store,
// plus the extra CA file when one is set. A received message over MAX_MESSAGE_BYTES closes
// the connection with one log line. Close() may be called from any thread, also from inside
// a listener; after it (or after the close event) nothing more is raised but the close.
// A send before the open event or after Close() completes with false. Dropping the last
// handle closes the connection and raises nothing more; a listener running on the network
// thread at that moment finishes first (the handle's destructor waits for it).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class WebSocketMessageKind { Ping, Binary, Text };

struct WebSocketMessage {
    WebSocketMessageKind kind;
    std::vector<std::uint8_t> data;  // binary bytes, text in UTF-8, or the ping's payload

    std::string Text() const { return std::string(data.begin(), data.end()); }
};

struct WebSocketListener {
    std::function<void()> onOpen;
    std::function<void(const std::string& reason)> onClose;  // reason may be empty
    std::function<void(const std::string& message)> onError;
    std::function<void(const WebSocketMessage& message)> onMessage;
};

class WebSocketClient {
public:
    static constexpr std::size_t MAX_MESSAGE_BYTES = 64 * 1024;
    static constexpr int CONNECT_TIMEOUT_SECONDS = 10;  // resolve + connect + TLS + upgrade
    // Silence this long ends the connection; a keep-alive ping goes out half-way, so only a
    // peer that is gone (not merely quiet) is cut off.
    static constexpr int IDLE_TIMEOUT_SECONDS = 30;
    // A close handshake the peer does not finish within this ends the connection anyway.
    static constexpr int CLOSE_TIMEOUT_SECONDS = 3;

    // A client for a ws:// or wss:// address; nothing happens until ConnectAsync. An address
    // that cannot be read raises an error and a close on ConnectAsync.
    static std::shared_ptr<WebSocketClient> Create(const std::string& url,
                                                   std::vector<std::string> subProtocols = {});
    virtual ~WebSocketClient() = default;

    virtual void SetListener(WebSocketListener listener) = 0;
    virtual void SetReportPings(bool report) = 0;
    virtual void ConnectAsync() = 0;
    // Queued in order; one write in flight. `done` (may be empty) gets true once the message
    // was written, false when it could not be (not open, closed, write error).
    virtual void SendAsync(std::vector<std::uint8_t> bytes, std::function<void(bool ok)> done = {}) = 0;
    virtual void SendTextAsync(std::string text, std::function<void(bool ok)> done = {}) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;

    // An extra PEM file of certificate authorities for wss (a private server's CA); empty
    // for none. Read by connections made after the call.
    static void SetExtraCaFile(const std::string& path);
    // Shorter limits for tests (a server that never upgrades, a peer gone without a word);
    // 0 restores a default. Read by connections made after the call.
    static void SetTimeoutsForTests(long connectMs, long idleMs);
    // Ends every connection without raising events and stops the network thread (the
    // runtime's shutdown; tests). A later ConnectAsync starts the thread again.
    static void Shutdown();
};

using WebSocketClientPtr = std::shared_ptr<WebSocketClient>;

}  // namespace platform
