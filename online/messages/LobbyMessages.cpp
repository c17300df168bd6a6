#include "online/messages/LobbyMessages.h"

#include "online/messages/GoConst.h"
#include "online/messages/Headers.h"

namespace Pexa {

using namespace GoConst;

namespace {
constexpr FieldDescriptor CREATE_ROOM_REQUEST_FIELDS[] = {
    PEXA_FIELD(CreateRoomRequest, RequestCode),
};
constexpr FieldDescriptor MATCH_ROOM_REQUEST_FIELDS[] = {
    PEXA_FIELD(MatchRoomRequest, RequestCode),
};
constexpr FieldDescriptor LEAVE_ROOM_REQUEST_FIELDS[] = {
    PEXA_FIELD(LeaveRoomRequest, RequestCode),
};
constexpr FieldDescriptor SWITCH_OPPONENT_REQUEST_FIELDS[] = {
    PEXA_FIELD(SwitchOpponentRequest, RequestCode),
};
constexpr FieldDescriptor CREATE_ROOM_RESPONSE_FIELDS[] = {
    PEXA_FIELD(CreateRoomResponse, ResponseCode),
};
constexpr FieldDescriptor MATCH_ROOM_RESPONSE_FIELDS[] = {
    PEXA_FIELD(MatchRoomResponse, ResponseCode),        PEXA_FIELD(MatchRoomResponse, MeChess),
    PEXA_FIELD(MatchRoomResponse, OpponentReady),       PEXA_FIELD(MatchRoomResponse, BlockedRule),
    PEXA_FIELD(MatchRoomResponse, OpponentName),        PEXA_FIELD(MatchRoomResponse, OpponentId),
    PEXA_FIELD(MatchRoomResponse, OpponentCountryCode), PEXA_FIELD(MatchRoomResponse, OpponentFbId),
};
constexpr FieldDescriptor LEAVE_ROOM_RESPONSE_FIELDS[] = {
    PEXA_FIELD(LeaveRoomResponse, ResponseCode),
    PEXA_FIELD(LeaveRoomResponse, UserUd),
};
}  // namespace

constinit const MessageDescriptor CreateRoomRequest::DESCRIPTOR{
    "CreateRoomRequest", OutgoingHeader(Category::LOBBY, LobbyFlag::CREATE_ROOM), CREATE_ROOM_REQUEST_FIELDS,
    &CreateRoomRequest::Create};
constinit const MessageDescriptor MatchRoomRequest::DESCRIPTOR{
    "MatchRoomRequest", OutgoingHeader(Category::LOBBY, LobbyFlag::MATCH_ROOM), MATCH_ROOM_REQUEST_FIELDS,
    &MatchRoomRequest::Create};
constinit const MessageDescriptor LeaveRoomRequest::DESCRIPTOR{
    "LeaveRoomRequest", OutgoingHeader(Category::LOBBY, LobbyFlag::LEAVE_ROOM), LEAVE_ROOM_REQUEST_FIELDS,
    &LeaveRoomRequest::Create};
constinit const MessageDescriptor SwitchOpponentRequest::DESCRIPTOR{
    "SwitchOpponentRequest", OutgoingHeader(Category::LOBBY, LobbyFlag::SWITCH_OPPONENT),
    SWITCH_OPPONENT_REQUEST_FIELDS, &SwitchOpponentRequest::Create};
constinit const MessageDescriptor CreateRoomResponse::DESCRIPTOR{
    "CreateRoomResponse", IncomingHeader(Category::LOBBY, LobbyFlag::CREATE_ROOM),
    CREATE_ROOM_RESPONSE_FIELDS, &CreateRoomResponse::Create};
constinit const MessageDescriptor MatchRoomResponse::DESCRIPTOR{
    "MatchRoomResponse", IncomingHeader(Category::LOBBY, LobbyFlag::MATCH_ROOM), MATCH_ROOM_RESPONSE_FIELDS,
    &MatchRoomResponse::Create};
constinit const MessageDescriptor LeaveRoomResponse::DESCRIPTOR{
    "LeaveRoomResponse", IncomingHeader(Category::LOBBY, LobbyFlag::LEAVE_ROOM), LEAVE_ROOM_RESPONSE_FIELDS,
    &LeaveRoomResponse::Create};

}  // namespace Pexa
