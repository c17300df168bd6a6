#pragma once
// The single connection to the game server: hands the socket's events from the network
// thread to the main thread through guarded slots and queues, handles at most one item per
// frame (open, one binary frame, one text, error, close - the first that applies), passes
// decoded messages to every handler, sends a text "ping" every 30 s while connected, and
// carries text requests one at a time (request text in, one text reply out).
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "net/BaseMessage.h"
#include "net/endpoint/IMessageHandler.h"
#include "platform/scene/Component.h"

namespace Pexa {

class WebSocketKernel;

class EndPoint : public platform::Component {
public:
    using RestCallback = std::function<void(const std::string& request, const std::string& reply)>;

    static constexpr float PING_INTERVAL_SECONDS = 30;
    static constexpr int PAUSE_DISCONNECT_MINUTES = 10;

    bool IsDebug = true;

    ~EndPoint() override;

    void ReConnect();
    void Connect(const std::string& url, platform::GameObject* objectEventHandler);
    void Disconnect();
    void Send(const BaseMessage& message);
    // Text request: sent when no other is in flight; callback gets (request, reply) on the
    // main thread. An empty reply means "no answer" (send failed or the connection closed).
    void Send(const std::string& message, RestCallback callback);

    void AddMessageHandler(IMessageHandler* handler);
    void RemoveMessageHandler(IMessageHandler* handler);

    bool IsConnected() const { return isConnected; }
    static void SetKey(const std::string& aesKey);
    void Log(const std::string& msg) const;

    // The address ReConnect uses (Websocket computes it at creation).
    const std::string& ConnString() const { return connString; }

    // Hand-over slots and queues, written on the network thread by the kernel.
    struct Inbox {
        std::mutex lock;
        bool staticOpen = false;
        std::optional<std::string> staticError;
        std::optional<std::string> staticClose;
        std::deque<std::vector<std::uint8_t>> staticMessages;
        std::deque<std::string> staticRestMessages;
        // Text requests whose send failed, by request number: each completes its request
        // with the empty reply on the main thread (handled in the text step, before texts).
        std::deque<std::uint64_t> staticRestFailures;
    };
    static Inbox& Slots();

protected:
    virtual void OnOpen();
    virtual void OnError(const std::string& message);
    virtual void OnClose(const std::string& message);

    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

    std::string connString;

private:
    friend class WebSocketKernel;
    platform::Task _Ping();
    void HandleFrame(const std::vector<std::uint8_t>& bytes);
    void HandleText(const std::string& text);
    void SendNextRest();
    // Completes the request in flight with reply and, when connected, sends the next one.
    void CompleteRest(const std::string& reply);
    // The connection of the request in flight is gone: it completes with the empty reply.
    void AbandonRestInFlight();
    void DropKernel();
    template <class Call>
    void ForEachHandler(Call call);

    std::shared_ptr<WebSocketKernel> socket;
    std::vector<IMessageHandler*> messageHandlers;
    bool isConnected = false;
    std::int64_t pauseTime = 0;

    std::deque<std::string> restQueue;
    std::deque<RestCallback> restCallbackQueue;
    bool availableForRest = true;
    std::string urlIsCalling;
    std::uint64_t restInFlight = 0;  // number of the request in flight, 0 when none
    std::uint64_t lastRestNumber = 0;

    // Position of the dispatch loop, kept right when a handler leaves during a call.
    size_t dispatchIndex = 0;
    size_t dispatchEnd = 0;
    bool dispatching = false;
};

}  // namespace Pexa
