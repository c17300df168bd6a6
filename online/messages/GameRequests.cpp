#include "online/messages/GameRequests.h"

#include "online/messages/GoConst.h"
#include "online/messages/Headers.h"

namespace Pexa {

using namespace GoConst;

namespace {
constexpr FieldDescriptor READY_REQUEST_FIELDS[] = {
    PEXA_FIELD(ReadyRequest, RequestCode),
    PEXA_FIELD(ReadyRequest, BlockedRule),
};
constexpr FieldDescriptor TURN_REQUEST_FIELDS[] = {
    PEXA_FIELD(TurnRequest, TurnX),
    PEXA_FIELD(TurnRequest, TurnY),
};
constexpr FieldDescriptor DRAW_REQUEST_FIELDS[] = {
    PEXA_FIELD(DrawRequest, RequestCode),
};
constexpr FieldDescriptor LOSE_REQUEST_FIELDS[] = {
    PEXA_FIELD(LoseRequest, RequestCode),
};
constexpr FieldDescriptor UNDO_REQUEST_FIELDS[] = {
    PEXA_FIELD(UndoRequest, RequestCode),
};
constexpr FieldDescriptor DRAW_CONFIRM_REQUEST_FIELDS[] = {
    PEXA_FIELD(DrawConfirmRequest, RequestCode),
};
constexpr FieldDescriptor CHAT_REQUEST_FIELDS[] = {
    PEXA_FIELD(ChatRequest, RequestCode),
    PEXA_FIELD(ChatRequest, Message),
};
constexpr FieldDescriptor UNDO_CONFIRM_REQUEST_FIELDS[] = {
    PEXA_FIELD(UndoConfirmRequest, RequestCode),
};
constexpr FieldDescriptor INVITE_JOIN_ROOM_REQUEST_FIELDS[] = {
    PEXA_FIELD(InviteJoinRoomRequest, RequestCode),
};
constexpr FieldDescriptor ANSWER_JOIN_ROOM_REQUEST_FIELDS[] = {
    PEXA_FIELD(AnswerJoinRoomRequest, RequestCode),
    PEXA_FIELD(AnswerJoinRoomRequest, DontShowAgain),
};
constexpr FieldDescriptor EMOJI_CHAT_REQUEST_FIELDS[] = {
    PEXA_FIELD(EmojiChatRequest, RequestCode),
};
}  // namespace

constinit const MessageDescriptor ReadyRequest::DESCRIPTOR{
    "ReadyRequest", OutgoingHeader(Category::GAME, GameFlag::READY_GAME), READY_REQUEST_FIELDS,
    &ReadyRequest::Create};
constinit const MessageDescriptor TurnRequest::DESCRIPTOR{
    "TurnRequest", OutgoingHeader(Category::GAME, GameFlag::TURN), TURN_REQUEST_FIELDS, &TurnRequest::Create};
constinit const MessageDescriptor DrawRequest::DESCRIPTOR{
    "DrawRequest", OutgoingHeader(Category::GAME, GameFlag::REQUEST_DRAW), DRAW_REQUEST_FIELDS,
    &DrawRequest::Create};
constinit const MessageDescriptor LoseRequest::DESCRIPTOR{
    "LoseRequest", OutgoingHeader(Category::GAME, GameFlag::REQUEST_LOSE), LOSE_REQUEST_FIELDS,
    &LoseRequest::Create};
constinit const MessageDescriptor UndoRequest::DESCRIPTOR{
    "UndoRequest", OutgoingHeader(Category::GAME, GameFlag::REQUEST_UNDO), UNDO_REQUEST_FIELDS,
    &UndoRequest::Create};
constinit const MessageDescriptor DrawConfirmRequest::DESCRIPTOR{
    "DrawConfirmRequest", OutgoingHeader(Category::GAME, GameFlag::REQUEST_DRAW_CONFIRM),
    DRAW_CONFIRM_REQUEST_FIELDS, &DrawConfirmRequest::Create};
constinit const MessageDescriptor ChatRequest::DESCRIPTOR{
    "ChatRequest", OutgoingHeader(Category::GAME, GameFlag::CHAT), CHAT_REQUEST_FIELDS, &ChatRequest::Create};
constinit const MessageDescriptor UndoConfirmRequest::DESCRIPTOR{
    "UndoConfirmRequest", OutgoingHeader(Category::GAME, GameFlag::REQUEST_UNDO_CONFIRM),
    UNDO_CONFIRM_REQUEST_FIELDS, &UndoConfirmRequest::Create};
constinit const MessageDescriptor InviteJoinRoomRequest::DESCRIPTOR{
    "InviteJoinRoomRequest", OutgoingHeader(Category::GAME, GameFlag::INVITE_JOIN_ROOM),
    INVITE_JOIN_ROOM_REQUEST_FIELDS, &InviteJoinRoomRequest::Create};
constinit const MessageDescriptor AnswerJoinRoomRequest::DESCRIPTOR{
    "AnswerJoinRoomRequest", OutgoingHeader(Category::GAME, GameFlag::ANSWER_JOIN_ROOM),
    ANSWER_JOIN_ROOM_REQUEST_FIELDS, &AnswerJoinRoomRequest::Create};
constinit const MessageDescriptor EmojiChatRequest::DESCRIPTOR{
    "EmojiChatRequest", OutgoingHeader(Category::GAME, GameFlag::EMOJI_CHAT), EMOJI_CHAT_REQUEST_FIELDS,
    &EmojiChatRequest::Create};

}  // namespace Pexa
