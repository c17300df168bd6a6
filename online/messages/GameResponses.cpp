#include "online/messages/GameResponses.h"

#include "online/messages/GoConst.h"
#include "online/messages/Headers.h"

namespace Pexa {

using namespace GoConst;

namespace {
constexpr FieldDescriptor READY_RESPONSE_FIELDS[] = {
    PEXA_FIELD(ReadyResponse, ResponseCode),    PEXA_FIELD(ReadyResponse, IsReadyToPlay),
    PEXA_FIELD(ReadyResponse, BlockedRule),     PEXA_FIELD(ReadyResponse, UserId),
    PEXA_FIELD(ReadyResponse, UserIdTurnFirst),
};
constexpr FieldDescriptor TURN_RESPONSE_FIELDS[] = {
    PEXA_FIELD(TurnResponse, ResponseCode),
    PEXA_FIELD(TurnResponse, TurnX),
    PEXA_FIELD(TurnResponse, TurnY),
    PEXA_FIELD(TurnResponse, UserId),
};
constexpr FieldDescriptor DRAW_RESPONSE_FIELDS[] = {
    PEXA_FIELD(DrawResponse, ResponseCode),
    PEXA_FIELD(DrawResponse, UserId),
};
constexpr FieldDescriptor LOSE_RESPONSE_FIELDS[] = {
    PEXA_FIELD(LoseResponse, ResponseCode),
    PEXA_FIELD(LoseResponse, LoseUserId),
};
constexpr FieldDescriptor UNDO_RESPONSE_FIELDS[] = {
    PEXA_FIELD(UndoResponse, ResponseCode),
    PEXA_FIELD(UndoResponse, UserIdNeedUndo),
};
constexpr FieldDescriptor DRAW_CONFIRM_RESPONSE_FIELDS[] = {
    PEXA_FIELD(DrawConfirmResponse, ResponseCode),
    PEXA_FIELD(DrawConfirmResponse, ConfirmUserId),
};
constexpr FieldDescriptor CHAT_RESPONSE_FIELDS[] = {
    PEXA_FIELD(ChatResponse, ResponseCode),
    PEXA_FIELD(ChatResponse, FromUserId),
    PEXA_FIELD(ChatResponse, Message),
};
constexpr FieldDescriptor UNDO_CONFIRM_RESPONSE_FIELDS[] = {
    PEXA_FIELD(UndoConfirmResponse, ResponseCode),
    PEXA_FIELD(UndoConfirmResponse, UndoStep),
    PEXA_FIELD(UndoConfirmResponse, UserIdNeedUndo),
};
constexpr FieldDescriptor INVITE_JOIN_ROOM_RESPONSE_FIELDS[] = {
    PEXA_FIELD(InviteJoinRoomResponse, ResponseCode),
    PEXA_FIELD(InviteJoinRoomResponse, InviterName),
};
constexpr FieldDescriptor ANSWER_JOIN_ROOM_RESPONSE_FIELDS[] = {
    PEXA_FIELD(AnswerJoinRoomResponse, ResponseCode),
};
constexpr FieldDescriptor EMOJI_CHAT_RESPONSE_FIELDS[] = {
    PEXA_FIELD(EmojiChatResponse, ResponseCode),
    PEXA_FIELD(EmojiChatResponse, FromUserId),
};
}  // namespace

constinit const MessageDescriptor ReadyResponse::DESCRIPTOR{
    "ReadyResponse", IncomingHeader(Category::GAME, GameFlag::READY_GAME), READY_RESPONSE_FIELDS,
    &ReadyResponse::Create};
constinit const MessageDescriptor TurnResponse::DESCRIPTOR{"TurnResponse",
                                                           IncomingHeader(Category::GAME, GameFlag::TURN),
                                                           TURN_RESPONSE_FIELDS, &TurnResponse::Create};
constinit const MessageDescriptor DrawResponse::DESCRIPTOR{
    "DrawResponse", IncomingHeader(Category::GAME, GameFlag::REQUEST_DRAW), DRAW_RESPONSE_FIELDS,
    &DrawResponse::Create};
constinit const MessageDescriptor LoseResponse::DESCRIPTOR{
    "LoseResponse", IncomingHeader(Category::GAME, GameFlag::REQUEST_LOSE), LOSE_RESPONSE_FIELDS,
    &LoseResponse::Create};
constinit const MessageDescriptor UndoResponse::DESCRIPTOR{
    "UndoResponse", IncomingHeader(Category::GAME, GameFlag::REQUEST_UNDO), UNDO_RESPONSE_FIELDS,
    &UndoResponse::Create};
constinit const MessageDescriptor DrawConfirmResponse::DESCRIPTOR{
    "DrawConfirmResponse", IncomingHeader(Category::GAME, GameFlag::REQUEST_DRAW_CONFIRM),
    DRAW_CONFIRM_RESPONSE_FIELDS, &DrawConfirmResponse::Create};
constinit const MessageDescriptor ChatResponse::DESCRIPTOR{"ChatResponse",
                                                           IncomingHeader(Category::GAME, GameFlag::CHAT),
                                                           CHAT_RESPONSE_FIELDS, &ChatResponse::Create};
constinit const MessageDescriptor UndoConfirmResponse::DESCRIPTOR{
    "UndoConfirmResponse", IncomingHeader(Category::GAME, GameFlag::REQUEST_UNDO_CONFIRM),
    UNDO_CONFIRM_RESPONSE_FIELDS, &UndoConfirmResponse::Create};
constinit const MessageDescriptor InviteJoinRoomResponse::DESCRIPTOR{
    "InviteJoinRoomResponse", IncomingHeader(Category::GAME, GameFlag::INVITE_JOIN_ROOM),
    INVITE_JOIN_ROOM_RESPONSE_FIELDS, &InviteJoinRoomResponse::Create};
constinit const MessageDescriptor AnswerJoinRoomResponse::DESCRIPTOR{
    "AnswerJoinRoomResponse", IncomingHeader(Category::GAME, GameFlag::ANSWER_JOIN_ROOM),
    ANSWER_JOIN_ROOM_RESPONSE_FIELDS, &AnswerJoinRoomResponse::Create};
constinit const MessageDescriptor EmojiChatResponse::DESCRIPTOR{
    "EmojiChatResponse", IncomingHeader(Category::GAME, GameFlag::EMOJI_CHAT), EMOJI_CHAT_RESPONSE_FIELDS,
    &EmojiChatResponse::Create};

}  // namespace Pexa
