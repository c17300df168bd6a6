#pragma once

#include <cstdint>
#include <string>

#include "net/BaseMessage.h"
#include "online/messages/GoConst.h"
#include "online/messages/Headers.h"

// Client to server, category GAME.
namespace Pexa {

// One field per line shows the wire order.
// clang-format off
class ReadyRequest : public TypedMessage<ReadyRequest> {
public:
    PEXA_MESSAGE(ReadyRequest, OutgoingHeader(GoConst::Category::GAME, GoConst::GameFlag::READY_GAME),
        (int32_t, RequestCode),
        (uint8_t, BlockedRule))
};

class TurnRequest : public TypedMessage<TurnRequest> {
public:
    PEXA_MESSAGE(TurnRequest, OutgoingHeader(GoConst::Category::GAME, GoConst::GameFlag::TURN),
        (uint8_t, TurnX),
        (uint8_t, TurnY))
};

class DrawRequest : public TypedMessage<DrawRequest> {
public:
    PEXA_MESSAGE(DrawRequest, OutgoingHeader(GoConst::Category::GAME, GoConst::GameFlag::REQUEST_DRAW),
        (int32_t, RequestCode))
};

class LoseRequest : public TypedMessage<LoseRequest> {
public:
    PEXA_MESSAGE(LoseRequest, OutgoingHeader(GoConst::Category::GAME, GoConst::GameFlag::REQUEST_LOSE),
        (int32_t, RequestCode))
};

class UndoRequest : public TypedMessage<UndoRequest> {
public:
    PEXA_MESSAGE(UndoRequest, OutgoingHeader(GoConst::Category::GAME, GoConst::GameFlag::REQUEST_UNDO),
        (int32_t, RequestCode))
};

class DrawConfirmRequest : public TypedMessage<DrawConfirmRequest> {
public:
    static constexpr int32_t DRAW_AGREE = 1;
    static constexpr int32_t DRAW_DONTAGREE = 2;

    PEXA_MESSAGE(DrawConfirmRequest,
        OutgoingHeader(GoConst::Category::GAME, GoConst::GameFlag::REQUEST_DRAW_CONFIRM),
        (int32_t, RequestCode))
};

class ChatRequest : public TypedMessage<ChatRequest> {
public:
    PEXA_MESSAGE(ChatRequest, OutgoingHeader(GoConst::Category::GAME, GoConst::GameFlag::CHAT),
        (int32_t, RequestCode),
        (std::string, Message))
};

class UndoConfirmRequest : public TypedMessage<UndoConfirmRequest> {
public:
    static constexpr int32_t UNDO_AGREE = 1;
    static constexpr int32_t UNDO_DONTAGREE = 2;

    PEXA_MESSAGE(UndoConfirmRequest,
        OutgoingHeader(GoConst::Category::GAME, GoConst::GameFlag::REQUEST_UNDO_CONFIRM),
        (int32_t, RequestCode))
};

class InviteJoinRoomRequest : public TypedMessage<InviteJoinRoomRequest> {
public:
    PEXA_MESSAGE(InviteJoinRoomRequest,
        OutgoingHeader(GoConst::Category::GAME, GoConst::GameFlag::INVITE_JOIN_ROOM),
        (int32_t, RequestCode))
};

class AnswerJoinRoomRequest : public TypedMessage<AnswerJoinRoomRequest> {
public:
    static constexpr int32_t AGREE = 1;
    static constexpr int32_t DONT_AGREE = 2;

    PEXA_MESSAGE(AnswerJoinRoomRequest,
        OutgoingHeader(GoConst::Category::GAME, GoConst::GameFlag::ANSWER_JOIN_ROOM),
        (int32_t, RequestCode),
        (uint8_t, DontShowAgain))
};

class EmojiChatRequest : public TypedMessage<EmojiChatRequest> {
public:
    PEXA_MESSAGE(EmojiChatRequest, OutgoingHeader(GoConst::Category::GAME, GoConst::GameFlag::EMOJI_CHAT),
        (int32_t, RequestCode))  // index of the emoji
};
// clang-format on

}  // namespace Pexa
