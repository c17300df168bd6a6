#pragma once

#include <cstdint>
#include <string>

#include "net/BaseMessage.h"
#include "online/messages/GoConst.h"
#include "online/messages/Headers.h"

// Server to client, category GAME.
namespace Pexa {

// One field per line shows the wire order.
// clang-format off
class ReadyResponse : public TypedMessage<ReadyResponse> {
public:
    static constexpr int32_t READY = 1;
    static constexpr int32_t UNREADY = 2;

    PEXA_MESSAGE(ReadyResponse, IncomingHeader(GoConst::Category::GAME, GoConst::GameFlag::READY_GAME),
        (int32_t, ResponseCode),
        (uint8_t, IsReadyToPlay),
        (uint8_t, BlockedRule),
        (std::string, UserId),
        (std::string, UserIdTurnFirst))
};

class TurnResponse : public TypedMessage<TurnResponse> {
public:
    static constexpr int32_t TURN_NORMAL = 1;
    static constexpr int32_t WIN = 2;
    static constexpr int32_t LOSE = 3;

    PEXA_MESSAGE(TurnResponse, IncomingHeader(GoConst::Category::GAME, GoConst::GameFlag::TURN),
        (int32_t, ResponseCode),
        (uint8_t, TurnX),
        (uint8_t, TurnY),
        (std::string, UserId))
};

class DrawResponse : public TypedMessage<DrawResponse> {
public:
    PEXA_MESSAGE(DrawResponse, IncomingHeader(GoConst::Category::GAME, GoConst::GameFlag::REQUEST_DRAW),
        (int32_t, ResponseCode),
        (std::string, UserId))
};

class LoseResponse : public TypedMessage<LoseResponse> {
public:
    PEXA_MESSAGE(LoseResponse, IncomingHeader(GoConst::Category::GAME, GoConst::GameFlag::REQUEST_LOSE),
        (int32_t, ResponseCode),
        (std::string, LoseUserId))
};

class UndoResponse : public TypedMessage<UndoResponse> {
public:
    PEXA_MESSAGE(UndoResponse, IncomingHeader(GoConst::Category::GAME, GoConst::GameFlag::REQUEST_UNDO),
        (int32_t, ResponseCode),
        (std::string, UserIdNeedUndo))
};

class DrawConfirmResponse : public TypedMessage<DrawConfirmResponse> {
public:
    static constexpr int32_t DRAW_AGREE = 1;
    static constexpr int32_t DRAW_DONTAGREE = 2;

    PEXA_MESSAGE(DrawConfirmResponse,
        IncomingHeader(GoConst::Category::GAME, GoConst::GameFlag::REQUEST_DRAW_CONFIRM),
        (int32_t, ResponseCode),
        (std::string, ConfirmUserId))
};

class ChatResponse : public TypedMessage<ChatResponse> {
public:
    PEXA_MESSAGE(ChatResponse, IncomingHeader(GoConst::Category::GAME, GoConst::GameFlag::CHAT),
        (int32_t, ResponseCode),
        (std::string, FromUserId),
        (std::string, Message))
};

class UndoConfirmResponse : public TypedMessage<UndoConfirmResponse> {
public:
    static constexpr int32_t UNDO_AGREE = 1;
    static constexpr int32_t UNDO_DONTAGREE = 2;

    PEXA_MESSAGE(UndoConfirmResponse,
        IncomingHeader(GoConst::Category::GAME, GoConst::GameFlag::REQUEST_UNDO_CONFIRM),
        (int32_t, ResponseCode),
        (uint8_t, UndoStep),
        (std::string, UserIdNeedUndo))
};

class InviteJoinRoomResponse : public TypedMessage<InviteJoinRoomResponse> {
public:
    PEXA_MESSAGE(InviteJoinRoomResponse,
        IncomingHeader(GoConst::Category::GAME, GoConst::GameFlag::INVITE_JOIN_ROOM),
        (int32_t, ResponseCode),
        (std::string, InviterName))
};

class AnswerJoinRoomResponse : public TypedMessage<AnswerJoinRoomResponse> {
public:
    static constexpr int32_t SUCCESS = 1;
    static constexpr int32_t FAIL = 2;

    PEXA_MESSAGE(AnswerJoinRoomResponse,
        IncomingHeader(GoConst::Category::GAME, GoConst::GameFlag::ANSWER_JOIN_ROOM),
        (int32_t, ResponseCode))
};

class EmojiChatResponse : public TypedMessage<EmojiChatResponse> {
public:
    PEXA_MESSAGE(EmojiChatResponse, IncomingHeader(GoConst::Category::GAME, GoConst::GameFlag::EMOJI_CHAT),
        (int32_t, ResponseCode),  // index of the emoji
        (std::string, FromUserId))
};
// clang-format on

}  // namespace Pexa
