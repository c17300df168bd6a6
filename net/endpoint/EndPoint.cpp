#include "net/endpoint/EndPoint.h"

#include <utility>

#include "net/Base64.h"
#include "net/FrameCodec.h"
#include "net/MessageRegistry.h"
#include "net/endpoint/WebSocketKernel.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"

namespace Pexa {

namespace {
// Which pending item this frame's step takes (at most one, in this order).
enum class Pending { None, Open, Frame, RestFailure, Text, Error, Close };
}  // namespace

EndPoint::Inbox& EndPoint::Slots() {
    static Inbox inbox;
    return inbox;
}

EndPoint::~EndPoint() {
    DropKernel();
}

void EndPoint::OnDestroy() {
    DropKernel();
}

void EndPoint::DropKernel() {
    if (!socket) return;
    socket->Detach();
    socket->Close();
    socket.reset();
}

void EndPoint::SetKey(const std::string& aesKey) {
    Pexa::SetKey(aesKey);
}

void EndPoint::Log(const std::string& msg) const {
    if (IsDebug) platform::Debug::Log(msg);
}

// --- Connection -------------------------------------------------------------------------

void EndPoint::ReConnect() {
    Connect(connString, GetGameObject());
}

void EndPoint::Connect(const std::string& url, platform::GameObject* /*objectEventHandler*/) {
    // The earlier connection is ended and cut off from the slots first: its close (or a
    // late frame) must not reach the handlers as if it came from the new one.
    if (socket) {
        DropKernel();
        Inbox& slots = Slots();
        std::lock_guard lock(slots.lock);
        slots.staticOpen = false;
        slots.staticError.reset();
        slots.staticClose.reset();
        slots.staticRestFailures.clear();
    }
    // A reply can only come over the connection its request went out on.
    AbandonRestInFlight();
    Log("Connect " + url);
    socket = WebSocketKernel::Create(url, GetGameObject());
    socket->Connect();
}

void EndPoint::Disconnect() {
    if (socket) socket->Close();
}

void EndPoint::Send(const BaseMessage& message) {
    if (!socket) {
        Log("Send " + std::string(message.Descriptor().name) + " failed: not connected");
        return;
    }
    std::optional<std::vector<std::uint8_t>> bytes = message.ToBytes();
    if (!bytes) return;
    socket->Send(std::move(*bytes));
}

// --- Handlers ---------------------------------------------------------------------------

void EndPoint::AddMessageHandler(IMessageHandler* handler) {
    if (handler) messageHandlers.push_back(handler);
}

void EndPoint::RemoveMessageHandler(IMessageHandler* handler) {
    for (size_t i = 0; i < messageHandlers.size(); ++i) {
        if (messageHandlers[i] != handler) continue;
        messageHandlers.erase(messageHandlers.begin() + static_cast<std::ptrdiff_t>(i));
        // A handler leaving while a dispatch runs (its scene unloads) must neither be called
        // afterwards nor make the loop skip the one behind it. Unsigned wrap-around is fine
        // here: the loop's increment brings the index back.
        if (dispatching) {
            if (i < dispatchEnd) --dispatchEnd;
            if (i <= dispatchIndex) --dispatchIndex;
        }
        return;
    }
}

// Calls every handler registered when the dispatch began, in order. Handlers may add or
// remove handlers (scenes load and unload from inside a handler): a removed one is not
// called, an added one waits for the next event.
template <class Call>
void EndPoint::ForEachHandler(Call call) {
    const bool savedDispatching = dispatching;
    const size_t savedIndex = dispatchIndex, savedEnd = dispatchEnd;
    dispatching = true;
    dispatchEnd = messageHandlers.size();
    for (dispatchIndex = 0; dispatchIndex < dispatchEnd; ++dispatchIndex)
        call(*messageHandlers[dispatchIndex]);
    dispatching = savedDispatching;
    dispatchIndex = savedIndex;
    dispatchEnd = savedEnd;
}

// --- Frame step -------------------------------------------------------------------------

void EndPoint::Update() {
    Pending pending = Pending::None;
    std::vector<std::uint8_t> frame;
    std::string text;
    std::uint64_t failedRequest = 0;
    {
        Inbox& slots = Slots();
        std::lock_guard lock(slots.lock);
        if (slots.staticOpen) {
            slots.staticOpen = false;
            pending = Pending::Open;
        } else if (!slots.staticMessages.empty()) {
            frame = std::move(slots.staticMessages.front());
            slots.staticMessages.pop_front();
            pending = Pending::Frame;
        } else if (!slots.staticRestFailures.empty()) {
            failedRequest = slots.staticRestFailures.front();
            slots.staticRestFailures.pop_front();
            pending = Pending::RestFailure;
        } else if (!slots.staticRestMessages.empty()) {
            text = std::move(slots.staticRestMessages.front());
            slots.staticRestMessages.pop_front();
            pending = Pending::Text;
        } else if (slots.staticError && !slots.staticError->empty()) {
            text = std::move(*slots.staticError);
            slots.staticError.reset();
            pending = Pending::Error;
        } else if (slots.staticClose && !slots.staticClose->empty()) {
            text = std::move(*slots.staticClose);
            slots.staticClose.reset();
            pending = Pending::Close;
        }
    }
    switch (pending) {
        case Pending::None:
            break;
        case Pending::Open:
            OnOpen();
            break;
        case Pending::Frame:
            HandleFrame(frame);
            break;
        case Pending::RestFailure:
            // A failure of a request that already completed (its connection closed) is stale.
            if (failedRequest == restInFlight && !availableForRest) {
                Log("Send " + urlIsCalling + " failed");
                CompleteRest({});
            }
            break;
        case Pending::Text:
            HandleText(text);
            break;
        case Pending::Error:
            OnError(text);
            break;
        case Pending::Close:
            OnClose(text);
            break;
    }
}

void EndPoint::OnOpen() {
    Log("OnOpen");
    isConnected = true;
    ForEachHandler([](IMessageHandler& h) { h.OnOpen(); });
    StartCoroutine(_Ping());
    // Requests that waited for a connection go out now.
    if (availableForRest && !restQueue.empty()) SendNextRest();
}

void EndPoint::OnError(const std::string& message) {
    Log("OnError" + message);
}

void EndPoint::OnClose(const std::string& message) {
    Log("OnClose" + message);
    isConnected = false;
    AbandonRestInFlight();
    ForEachHandler([&message](IMessageHandler& h) { h.OnClose(message); });
}

platform::Task EndPoint::_Ping() {
    // Real time: a game paused by a time scale of 0 still keeps its connection.
    while (isConnected) {
        if (socket) socket->SendPing();
        co_await platform::WaitForSecondsRealtime(PING_INTERVAL_SECONDS);
    }
}

void EndPoint::HandleFrame(const std::vector<std::uint8_t>& bytes) {
    DecodeResult result = DecodeFrame(bytes, incomingMessageDictionary, CurrentKey());
    if (!result.Ok()) {
        if (!result.silent)
            Log("Dropped frame (key " + std::to_string(result.dispatchKey) + "): " + result.dropReason);
        return;
    }
    BaseMessage& message = *result.message;
    ForEachHandler([&message](IMessageHandler& h) { h.OnHandleMessage(message); });
}

// --- Text requests ----------------------------------------------------------------------

void EndPoint::Send(const std::string& message, RestCallback callback) {
    restQueue.push_back(message);
    restCallbackQueue.push_back(std::move(callback));
    // Without a connection the request waits for the next open.
    if (availableForRest && isConnected) SendNextRest();
}

void EndPoint::SendNextRest() {
    availableForRest = false;
    urlIsCalling = std::move(restQueue.front());
    restQueue.pop_front();
    restInFlight = ++lastRestNumber;
    Log("Send " + urlIsCalling);
    if (socket) {
        socket->SendText(urlIsCalling, restInFlight);
    } else {
        Inbox& slots = Slots();
        std::lock_guard lock(slots.lock);
        slots.staticRestFailures.push_back(restInFlight);
    }
}

void EndPoint::HandleText(const std::string& text) {
    // Frames may come as Base64 text too; a reply never is Base64 (JSON has braces).
    if (std::optional<std::vector<std::uint8_t>> bytes = Base64::Decode(text)) {
        HandleFrame(*bytes);
        return;
    }
    if (availableForRest) {
        Log("Dropped text with no request in flight: " + text.substr(0, 80));
        return;
    }
    CompleteRest(text);
}

void EndPoint::CompleteRest(const std::string& reply) {
    RestCallback callback = std::move(restCallbackQueue.front());
    restCallbackQueue.pop_front();
    std::string request = std::exchange(urlIsCalling, std::string());
    restInFlight = 0;
    availableForRest = true;
    // Idle before the callback runs: a request it queues lines up behind the waiting ones,
    // and a reconnect it starts finds nothing in flight to abandon.
    if (callback) callback(request, reply);
    if (availableForRest && isConnected && !restQueue.empty()) SendNextRest();
}

void EndPoint::AbandonRestInFlight() {
    if (availableForRest) return;
    Log("No reply to " + urlIsCalling + ": connection closed");
    CompleteRest({});
}

// --- App pause --------------------------------------------------------------------------

void EndPoint::OnApplicationPause(bool paused) {
    std::int64_t now = platform::Clock::NowTicks();
    if (paused) {
        pauseTime = now;
        return;
    }
    std::int64_t minutes = (now - pauseTime) / platform::Clock::TICKS_PER_MINUTE;
    if (minutes >= PAUSE_DISCONNECT_MINUTES) {
        Log("Resumed after " + std::to_string(minutes) + " minutes: disconnecting");
        Disconnect();
        pauseTime = now;
    }
}

}  // namespace Pexa
