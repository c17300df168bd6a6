#pragma once

#include "net/BaseMessage.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace GomokuServer::Testing {

using namespace std::chrono_literals;

struct HttpResult {
    int status = 0;
    std::string contentType;
    std::string body;
};

// GET over loopback; status 0 when the connection failed.
HttpResult HttpGet(int port, const std::string& target);
// The same over TLS (the test's self-signed certificate is not verified).
HttpResult HttpsGet(int port, const std::string& target);
// Over wss: upgrade, send one frame, return the first binary message (empty on failure).
std::vector<uint8_t> WssRoundTrip(int port, const std::vector<uint8_t>& frame);

// A real WebSocket client for integration tests (Beast lives in the .cpp only).
// Messages are decoded with the client's registry and kept in arrival order;
// Expect<T> takes the first one of type T and leaves the others.
class TestClient {
public:
    explicit TestClient(std::string key);
    ~TestClient();

    // False when the upgrade is refused; `origin` empty sends no Origin header.
    bool Connect(int port, const std::string& path = "/gomoku", const std::string& origin = "");
    void Send(const Pexa::BaseMessage& message);
    void SendBytes(const std::vector<uint8_t>& bytes);
    void SendText(const std::string& text);
    // One binary message sent as fragments of at most `fragmentBytes` each.
    void SendInFragments(const std::vector<uint8_t>& bytes, size_t fragmentBytes);
    // Sends a WebSocket ping; true once its pong came back.
    bool PingPong(std::chrono::milliseconds timeout = 3000ms);
    // The closing handshake: our close frame, the server's answer; true when it completed.
    bool CloseCleanly();
    void Close();
    // The client's own port, to find its connection on the server side.
    int LocalPort() const;

    template <class T>
    std::unique_ptr<T> Expect(std::chrono::milliseconds timeout = 3000ms) {
        auto m = ExpectType(&T::DESCRIPTOR, timeout);
        return std::unique_ptr<T>(static_cast<T*>(m.release()));
    }
    std::optional<std::string> ExpectText(std::chrono::milliseconds timeout = 3000ms);
    // True when nothing of this type arrives within the time.
    template <class T>
    bool ExpectNone(std::chrono::milliseconds wait = 300ms) {
        return ExpectType(&T::DESCRIPTOR, wait) == nullptr;
    }
    // True once the server has closed the connection (waits up to timeout).
    bool WaitClosed(std::chrono::milliseconds timeout = 3000ms);
    // The reason of the server's close frame (empty without one), once closed.
    std::string CloseReason() const;

private:
    std::unique_ptr<Pexa::BaseMessage> ExpectType(const Pexa::MessageDescriptor* type,
                                                  std::chrono::milliseconds timeout);
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace GomokuServer::Testing
