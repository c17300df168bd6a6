#include "net/endpoint/WebSocketKernel.h"

#include <mutex>

#include "net/endpoint/EndPoint.h"

namespace Pexa {

namespace {
// The slots do not tell an empty close reason from a missing one.
constexpr const char* DEFAULT_CLOSE_REASON = "OnClose";
constexpr const char* PING_TEXT = "ping";
}  // namespace

std::shared_ptr<WebSocketKernel> WebSocketKernel::Create(const std::string& url,
                                                         platform::GameObject* objectEventHandler) {
    std::shared_ptr<WebSocketKernel> kernel(new WebSocketKernel(objectEventHandler));
    kernel->ws = platform::WebSocketClient::Create(url, {});
    kernel->Hook();
    return kernel;
}

WebSocketKernel::WebSocketKernel(platform::GameObject* objectEventHandler)
    : objectEventHandler(objectEventHandler) {}

WebSocketKernel::~WebSocketKernel() {
    if (ws) ws->Close();
}

void WebSocketKernel::Hook() {
    // The client may outlive the kernel by a callback or two: each hook holds the kernel
    // weakly and does nothing once it is gone.
    std::weak_ptr<WebSocketKernel> weak = weak_from_this();
    platform::WebSocketListener listener;
    listener.onOpen = [weak] {
        if (auto self = weak.lock()) self->OnSocketOpen();
    };
    listener.onClose = [weak](const std::string& reason) {
        if (auto self = weak.lock()) self->OnSocketClose(reason);
    };
    listener.onError = [weak](const std::string& message) {
        if (auto self = weak.lock()) self->OnSocketError(message);
    };
    listener.onMessage = [weak](const platform::WebSocketMessage& message) {
        if (auto self = weak.lock()) self->OnSocketMessage(message);
    };
    ws->SetListener(std::move(listener));
    ws->SetReportPings(true);
}

void WebSocketKernel::Connect() {
    ws->ConnectAsync();
}

void WebSocketKernel::Send(std::vector<std::uint8_t> bytes) {
    std::weak_ptr<WebSocketKernel> weak = weak_from_this();
    ws->SendAsync(std::move(bytes), [weak](bool ok) {
        if (auto self = weak.lock()) self->OnBinarySent(ok);
    });
}

void WebSocketKernel::SendText(std::string text, std::uint64_t request) {
    std::weak_ptr<WebSocketKernel> weak = weak_from_this();
    ws->SendTextAsync(std::move(text), [weak, request](bool ok) {
        if (auto self = weak.lock()) self->OnTextSent(ok, request);
    });
}

void WebSocketKernel::SendPing() {
    ws->SendTextAsync(PING_TEXT);
}

void WebSocketKernel::Close() {
    ws->Close();
}

void WebSocketKernel::Detach() {
    EndPoint::Inbox& slots = EndPoint::Slots();
    std::lock_guard lock(slots.lock);
    attached = false;
}

void WebSocketKernel::OnSocketOpen() {
    sendFailCount = 0;
    EndPoint::Inbox& slots = EndPoint::Slots();
    std::lock_guard lock(slots.lock);
    if (attached) slots.staticOpen = true;
}

void WebSocketKernel::OnSocketClose(const std::string& reason) {
    EndPoint::Inbox& slots = EndPoint::Slots();
    std::lock_guard lock(slots.lock);
    if (attached) slots.staticClose = reason.empty() ? std::string(DEFAULT_CLOSE_REASON) : reason;
}

void WebSocketKernel::OnSocketError(const std::string& message) {
    EndPoint::Inbox& slots = EndPoint::Slots();
    std::lock_guard lock(slots.lock);
    if (attached) slots.staticError = message;
}

void WebSocketKernel::OnSocketMessage(const platform::WebSocketMessage& message) {
    if (message.kind == platform::WebSocketMessageKind::Ping) return;  // the client answers it
    EndPoint::Inbox& slots = EndPoint::Slots();
    std::lock_guard lock(slots.lock);
    if (!attached) return;
    if (message.kind == platform::WebSocketMessageKind::Binary)
        slots.staticMessages.push_back(message.data);
    else
        slots.staticRestMessages.push_back(message.Text());
}

void WebSocketKernel::OnBinarySent(bool ok) {
    if (ok) {
        sendFailCount = 0;
        return;
    }
    // Closing raises the close event, which reaches the handlers through the frame step.
    if (++sendFailCount > MAX_SEND_FAILURES) ws->Close();
}

void WebSocketKernel::OnTextSent(bool ok, std::uint64_t request) {
    if (ok) return;
    EndPoint::Inbox& slots = EndPoint::Slots();
    std::lock_guard lock(slots.lock);
    if (attached) slots.staticRestFailures.push_back(request);
}

}  // namespace Pexa
