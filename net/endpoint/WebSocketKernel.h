#pragma once
// One WebSocket connection of the endpoint. Its event handlers run on the network thread and
// only record into EndPoint::Slots(); everything else happens on the main thread. A kernel
// that was detached (replaced by a newer connection, or its endpoint destroyed) records
// nothing more, so events of an old connection never mix with those of the new one.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/WebSocketClient.h"

namespace platform {
class GameObject;
}

namespace Pexa {

class WebSocketKernel : public std::enable_shared_from_this<WebSocketKernel> {
public:
    // Consecutive failed binary sends after which the connection is given up.
    static constexpr int MAX_SEND_FAILURES = 2;

    // A kernel with a client for url (no sub-protocols), its events hooked and pings
    // reported; the connect starts with Connect().
    static std::shared_ptr<WebSocketKernel> Create(const std::string& url,
                                                   platform::GameObject* objectEventHandler);
    ~WebSocketKernel();
    WebSocketKernel(const WebSocketKernel&) = delete;
    WebSocketKernel& operator=(const WebSocketKernel&) = delete;

    void Connect();
    // A game frame; the third failure in a row closes the connection.
    void Send(std::vector<std::uint8_t> bytes);
    // A text request; a failed send records `request` in the slots for the main thread.
    void SendText(std::string text, std::uint64_t request);
    // The keep-alive text, with no completion.
    void SendPing();
    void Close();
    // From now on this kernel's events are ignored. Main thread.
    void Detach();

    int SendFailCount() const { return sendFailCount.load(); }
    platform::GameObject* ObjectEventHandler() const { return objectEventHandler; }

private:
    explicit WebSocketKernel(platform::GameObject* objectEventHandler);
    void Hook();

    // Network thread.
    void OnSocketOpen();
    void OnSocketClose(const std::string& reason);
    void OnSocketError(const std::string& message);
    void OnSocketMessage(const platform::WebSocketMessage& message);
    void OnBinarySent(bool ok);
    void OnTextSent(bool ok, std::uint64_t request);

    platform::WebSocketClientPtr ws;
    platform::GameObject* objectEventHandler = nullptr;
    // Touched only by the open handler and send completions, all on the network thread;
    // atomic so that tests and the main thread may read it.
    std::atomic<int> sendFailCount{0};
    bool attached = true;  // guarded by EndPoint::Slots().lock
};

}  // namespace Pexa
