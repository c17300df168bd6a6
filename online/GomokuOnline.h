#pragma once
// The one place through which the game talks to the game server: starts the first
// connection, builds every outgoing game message with its fixed field values, holds the
// online identity of the player and of the opponent, the own colour and the blocked rule of
// the current match, the chat transcript, and text requests cached for an hour.
// Lives on the persistent "Online" object beside the endpoint (Pexa::Websocket).
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "net/BaseMessage.h"
#include "platform/scene/MonoSingleton.h"

struct OnlinePlayer {
    std::string Id;  // the server's user id; empty while not known (no opponent)
    std::string Name;
    std::int64_t FbId = 0;
    std::string CountryCode;
    bool IsReady = false;
};

class GomokuOnline : public platform::MonoSingleton<GomokuOnline> {
public:
    using RestCallback = std::function<void(const std::string& reply)>;

    static constexpr const char* CHAT_COLOR_ME = "yellow";
    static constexpr const char* CHAT_COLOR_OTHER = "#C1FFB2FF";
    static constexpr size_t CHAT_HISTORY_LINES = 200;  // the newest lines are kept
    static constexpr std::int64_t REST_CACHE_HOURS = 1;

    bool CanReconnect = true;
    bool IsSigned = false;

    static inline OnlinePlayer Me;
    static inline OnlinePlayer Opponent;
    static inline std::uint8_t MeChess = 1;  // ChessGroup value: 1 red, 2 blue
    static inline bool BlockedRule = false;

    int Version() const;
    bool IsConnected() const;
    std::string GetChatHistory() const;

    void ReConnect();
    void Disconnect();
    void SendData(const Pexa::BaseMessage& message);

    void RequestReadyGame(bool blockedRule);
    void RequestChangeOpponent();
    void SendTurn(int x, int y);
    void SendLeaveRoom();
    void SendLoseRequest();
    void SendDrawRequest();
    void SendDrawRequestConfirm(bool agree);
    void SendUndoRequest();
    void SendUndoRequestConfirm(bool agree);
    void SendInviteJoinRoom();
    void SendAnswerJoiningRequest(bool agree);
    void SendChatMessage(int code, const std::string& message);
    void SendEmojiChatMessage(int emojiIndex);
    void SyncFacebook();

    // Appends one rich-text line; author and content are escaped so that they show exactly
    // as typed (no colour, bold or sprite tags can be injected).
    static void AddChatHistory(const std::string& author, const std::string& content);
    static void ClearChatHistory();

    // A text request answered from the settings store when a good reply is under an hour
    // old, else sent to the server; callback gets the reply (empty: no answer).
    void SendRest(const std::string& url, RestCallback callback);

protected:
    void Start() override;

private:
    static inline std::deque<std::string> ChatHistory;
};
