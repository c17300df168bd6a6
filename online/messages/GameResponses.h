#pragma once

#include <cstdint>
#include <string>

#include "net/BaseMessage.h"

// Server to client, category GAME.
namespace Pexa {

class ReadyResponse : public TypedMessage<ReadyResponse> {
public:
    static const MessageDescriptor DESCRIPTOR;
    static constexpr int32_t READY = 1;
    static constexpr int32_t UNREADY = 2;

    int32_t ResponseCode = 0;
    uint8_t IsReadyToPlay = 0;
    uint8_t BlockedRule = 0;
    std::string UserId;
    std::string UserIdTurnFirst;
};

class TurnResponse : public TypedMessage<TurnResponse> {
public:
    static const MessageDescriptor DESCRIPTOR;
    static constexpr int32_t TURN_NORMAL = 1;
    static constexpr int32_t WIN = 2;
    static constexpr int32_t LOSE = 3;

    int32_t ResponseCode = 0;
    uint8_t TurnX = 0;
    uint8_t TurnY = 0;
    std::string UserId;
};

class DrawResponse : public TypedMessage<DrawResponse> {
public:
    static const MessageDescriptor DESCRIPTOR;
    int32_t ResponseCode = 0;
    std::string UserId;
};

class LoseResponse : public TypedMessage<LoseResponse> {
public:
    static const MessageDescriptor DESCRIPTOR;
    int32_t ResponseCode = 0;
    std::string LoseUserId;
};

class UndoResponse : public TypedMessage<UndoResponse> {
public:
    static const MessageDescriptor DESCRIPTOR;
    int32_t ResponseCode = 0;
    std::string UserIdNeedUndo;
};

class DrawConfirmResponse : public TypedMessage<DrawConfirmResponse> {
public:
    static const MessageDescriptor DESCRIPTOR;
    static constexpr int32_t DRAW_AGREE = 1;
    static constexpr int32_t DRAW_DONTAGREE = 2;

    int32_t ResponseCode = 0;
    std::string ConfirmUserId;
};

class ChatResponse : public TypedMessage<ChatResponse> {
public:
    static const MessageDescriptor DESCRIPTOR;
    int32_t ResponseCode = 0;
    std::string FromUserId;
    std::string Message;
};

class UndoConfirmResponse : public TypedMessage<UndoConfirmResponse> {
public:
    static const MessageDescriptor DESCRIPTOR;
    static constexpr int32_t UNDO_AGREE = 1;
    static constexpr int32_t UNDO_DONTAGREE = 2;

    int32_t ResponseCode = 0;
    uint8_t UndoStep = 0;
    std::string UserIdNeedUndo;
};

class InviteJoinRoomResponse : public TypedMessage<InviteJoinRoomResponse> {
public:
    static const MessageDescriptor DESCRIPTOR;
    int32_t ResponseCode = 0;
    std::string InviterName;
};

class AnswerJoinRoomResponse : public TypedMessage<AnswerJoinRoomResponse> {
public:
    static const MessageDescriptor DESCRIPTOR;
    static constexpr int32_t SUCCESS = 1;
    static constexpr int32_t FAIL = 2;

    int32_t ResponseCode = 0;
};

class EmojiChatResponse : public TypedMessage<EmojiChatResponse> {
public:
    static const MessageDescriptor DESCRIPTOR;
    int32_t ResponseCode = 0;  // index of the emoji
    std::string FromUserId;
};

}  // namespace Pexa
