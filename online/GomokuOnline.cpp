#include "online/GomokuOnline.h"

#include <nlohmann/json.hpp>

#include "net/endpoint/Websocket.h"
#include "online/messages/Messages.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Parse.h"
#include "platform/services/Application.h"
#include "platform/services/Settings.h"
#include "platform/text/RichText.h"
#include "services/FBManager.h"

namespace {

constexpr const char* TIME_SUFFIX = "_time";

Pexa::Websocket* Endpoint() {
    if (!Pexa::Websocket::instance) platform::Debug::LogWarning("online: no endpoint in this run");
    return Pexa::Websocket::instance;
}

// A refused or failed request must not hide the real answer for an hour.
bool WorthCaching(const std::string& reply) {
    if (reply.empty()) return false;
    auto json = nlohmann::json::parse(reply, nullptr, false);
    return !(json.is_object() && json.contains("error"));
}

template <class Message>
Message WithCode(int code) {
    Message message;
    message.RequestCode = code;
    return message;
}

}  // namespace

int GomokuOnline::Version() const {
    Pexa::Websocket* endpoint = Pexa::Websocket::instance;
    return endpoint ? endpoint->Version() : 0;
}

bool GomokuOnline::IsConnected() const {
    Pexa::Websocket* endpoint = Pexa::Websocket::instance;
    return endpoint && endpoint->IsConnected();
}

void GomokuOnline::Start() {
    // A web build opens its first connection from its own start-up component instead.
    if (platform::Application::Platform() != platform::RuntimePlatform::WebGLPlayer) ReConnect();
}

void GomokuOnline::ReConnect() {
    if (Pexa::Websocket* endpoint = Endpoint()) endpoint->ReConnect();
}

void GomokuOnline::Disconnect() {
    if (Pexa::Websocket* endpoint = Endpoint()) endpoint->Disconnect();
}

void GomokuOnline::SendData(const Pexa::BaseMessage& message) {
    if (Pexa::Websocket* endpoint = Endpoint()) endpoint->Send(message);
}

void GomokuOnline::RequestReadyGame(bool blockedRule) {
    auto message = WithCode<Pexa::ReadyRequest>(1);
    message.BlockedRule = blockedRule ? 1 : 0;
    SendData(message);
}

void GomokuOnline::RequestChangeOpponent() {
    SendData(WithCode<Pexa::SwitchOpponentRequest>(1));
}

void GomokuOnline::SendTurn(int x, int y) {
    Pexa::TurnRequest message;
    message.TurnX = static_cast<std::uint8_t>(x & 0xFF);
    message.TurnY = static_cast<std::uint8_t>(y & 0xFF);
    SendData(message);
}

void GomokuOnline::SendLeaveRoom() {
    SendData(WithCode<Pexa::LeaveRoomRequest>(6969));
}
void GomokuOnline::SendLoseRequest() {
    SendData(WithCode<Pexa::LoseRequest>(7));
}
void GomokuOnline::SendDrawRequest() {
    SendData(WithCode<Pexa::DrawRequest>(7));
}

void GomokuOnline::SendDrawRequestConfirm(bool agree) {
    SendData(WithCode<Pexa::DrawConfirmRequest>(agree ? Pexa::DrawConfirmRequest::DRAW_AGREE
                                                      : Pexa::DrawConfirmRequest::DRAW_DONTAGREE));
}

void GomokuOnline::SendUndoRequest() {
    SendData(WithCode<Pexa::UndoRequest>(8));
}

void GomokuOnline::SendUndoRequestConfirm(bool agree) {
    SendData(WithCode<Pexa::UndoConfirmRequest>(agree ? Pexa::UndoConfirmRequest::UNDO_AGREE
                                                      : Pexa::UndoConfirmRequest::UNDO_DONTAGREE));
}

void GomokuOnline::SendInviteJoinRoom() {
    SendData(WithCode<Pexa::InviteJoinRoomRequest>(6969));
}

void GomokuOnline::SendAnswerJoiningRequest(bool agree) {
    // DontShowAgain stays 0: the client never asks the server to silence an inviter.
    SendData(WithCode<Pexa::AnswerJoinRoomRequest>(agree ? Pexa::AnswerJoinRoomRequest::AGREE
                                                         : Pexa::AnswerJoinRoomRequest::DONT_AGREE));
}

void GomokuOnline::SendChatMessage(int code, const std::string& message) {
    auto chat = WithCode<Pexa::ChatRequest>(code);
    chat.Message = message;
    SendData(chat);
}

void GomokuOnline::SendEmojiChatMessage(int emojiIndex) {
    SendData(WithCode<Pexa::EmojiChatRequest>(emojiIndex));
}

void GomokuOnline::SyncFacebook() {
    if (!IsSigned) return;
    FBManager* social = FBManager::instance();
    if (social->FbId.empty()) return;
    Pexa::SyncFacebookRequest message;
    message.RequestCode = 0;
    message.FBId = platform::ParseWhole<std::int64_t>(social->FbId).value_or(0);
    message.FBName = social->GetUserName();
    message.Email = social->Email;
    message.Birthday = social->Birthday;
    message.Gender = social->Gender;
    SendData(message);
}

std::string GomokuOnline::GetChatHistory() const {
    std::string all;
    for (const std::string& line : ChatHistory) all += line;
    return all;
}

void GomokuOnline::AddChatHistory(const std::string& author, const std::string& content) {
    const char* color = author == Me.Name ? CHAT_COLOR_ME : CHAT_COLOR_OTHER;
    std::string line = "<color=\"";
    line += color;
    line += "\">[<b>" + platform::EscapeRichText(author) + "</b>] " + platform::EscapeRichText(content) +
            "</color>\n";
    ChatHistory.push_back(std::move(line));
    while (ChatHistory.size() > CHAT_HISTORY_LINES) ChatHistory.pop_front();
}

void GomokuOnline::ClearChatHistory() {
    ChatHistory.clear();
}

void GomokuOnline::SendRest(const std::string& url, RestCallback callback) {
    std::string cached = platform::Settings::GetString(url);
    // A missing or damaged stamp counts as 0: the cached reply is stale.
    std::int64_t stamp =
        platform::ParseWhole<std::int64_t>(platform::Settings::GetString(url + TIME_SUFFIX, "0")).value_or(0);
    std::int64_t elapsedHours = (platform::Clock::NowTicks() - stamp) / platform::Clock::TICKS_PER_HOUR;
    if (elapsedHours >= REST_CACHE_HOURS) cached.clear();
    if (!cached.empty()) {
        platform::Debug::Log("Get Ranking from cache");
        if (callback) callback(cached);
        return;
    }
    Pexa::Websocket* endpoint = Endpoint();
    if (!endpoint) {
        if (callback) callback({});
        return;
    }
    endpoint->Send(url, [callback](const std::string& request, const std::string& reply) {
        if (WorthCaching(reply)) {
            platform::Settings::SetString(request, reply);
            platform::Settings::SetString(request + TIME_SUFFIX, std::to_string(platform::Clock::NowTicks()));
            platform::Settings::Save();
        }
        if (callback) callback(reply);
    });
}
