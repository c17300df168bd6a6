#pragma once

#include <cstdint>
#include <string>

#include "net/BaseMessage.h"

// Client to server, category GAME.
namespace Pexa {

class ReadyRequest : public TypedMessage<ReadyRequest> {
public:
    static const MessageDescriptor DESCRIPTOR;
    int32_t RequestCode = 0;
    uint8_t BlockedRule = 0;
};

class TurnRequest : public TypedMessage<TurnRequest> {
public:
    static const MessageDescriptor DESCRIPTOR;
    uint8_t TurnX = 0;
    uint8_t TurnY = 0;
};

class DrawRequest : public TypedMessage<DrawRequest> {
public:
    static const MessageDescriptor DESCRIPTOR;
    int32_t RequestCode = 0;
};

class LoseRequest : public TypedMessage<LoseRequest> {
public:
    static const MessageDescriptor DESCRIPTOR;
    int32_t RequestCode = 0;
};

class UndoRequest : public TypedMessage<UndoRequest> {
public:
    static const MessageDescriptor DESCRIPTOR;
    int32_t RequestCode = 0;
};

class DrawConfirmRequest : public TypedMessage<DrawConfirmRequest> {
public:
    static const MessageDescriptor DESCRIPTOR;
    static constexpr int32_t DRAW_AGREE = 1;
    static constexpr int32_t DRAW_DONTAGREE = 2;

    int32_t RequestCode = 0;
};

class ChatRequest : public TypedMessage<ChatRequest> {
public:
    static const MessageDescriptor DESCRIPTOR;
    int32_t RequestCode = 0;
    std::string Message;
};

class UndoConfirmRequest : public TypedMessage<UndoConfirmRequest> {
public:
    static const MessageDescriptor DESCRIPTOR;
    static constexpr int32_t UNDO_AGREE = 1;
    static constexpr int32_t UNDO_DONTAGREE = 2;

    int32_t RequestCode = 0;
};

class InviteJoinRoomRequest : public TypedMessage<InviteJoinRoomRequest> {
public:
    static const MessageDescriptor DESCRIPTOR;
    int32_t RequestCode = 0;
};

class AnswerJoinRoomRequest : public TypedMessage<AnswerJoinRoomRequest> {
public:
    static const MessageDescriptor DESCRIPTOR;
    static constexpr int32_t AGREE = 1;
    static constexpr int32_t DONT_AGREE = 2;

    int32_t RequestCode = 0;
    uint8_t DontShowAgain = 0;
};

class EmojiChatRequest : public TypedMessage<EmojiChatRequest> {
public:
    static const MessageDescriptor DESCRIPTOR;
    int32_t RequestCode = 0;  // index of the emoji
};

}  // namespace Pexa
