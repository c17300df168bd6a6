#pragma once

#include <cstdint>
#include <string>

#include "net/BaseMessage.h"
#include "online/messages/GoConst.h"
#include "online/messages/Headers.h"

// Category LOBBY. LobbyFlag::FIND_OPPONENT has no message type.
namespace Pexa {

// One field per line shows the wire order.
// clang-format off
// Client to server.

class CreateRoomRequest : public TypedMessage<CreateRoomRequest> {
public:
    PEXA_MESSAGE(CreateRoomRequest, OutgoingHeader(GoConst::Category::LOBBY, GoConst::LobbyFlag::CREATE_ROOM),
        (int32_t, RequestCode))
};

class MatchRoomRequest : public TypedMessage<MatchRoomRequest> {
public:
    PEXA_MESSAGE(MatchRoomRequest, OutgoingHeader(GoConst::Category::LOBBY, GoConst::LobbyFlag::MATCH_ROOM),
        (int32_t, RequestCode))
};

class LeaveRoomRequest : public TypedMessage<LeaveRoomRequest> {
public:
    PEXA_MESSAGE(LeaveRoomRequest, OutgoingHeader(GoConst::Category::LOBBY, GoConst::LobbyFlag::LEAVE_ROOM),
        (int32_t, RequestCode))
};

class SwitchOpponentRequest : public TypedMessage<SwitchOpponentRequest> {
public:
    PEXA_MESSAGE(SwitchOpponentRequest,
        OutgoingHeader(GoConst::Category::LOBBY, GoConst::LobbyFlag::SWITCH_OPPONENT),
        (int32_t, RequestCode))
};

// Server to client.

class CreateRoomResponse : public TypedMessage<CreateRoomResponse> {
public:
    static constexpr int32_t ROOM_CREATED = 1;
    static constexpr int32_t ROOM_ALREADY_CREATED = 2;
    static constexpr int32_t CANNOT_CREATE_ROOM = 3;

    PEXA_MESSAGE(CreateRoomResponse,
        IncomingHeader(GoConst::Category::LOBBY, GoConst::LobbyFlag::CREATE_ROOM),
        (int32_t, ResponseCode))
};

// OpponentFbId follows three strings, so an empty one of them leaves it at 0.
class MatchRoomResponse : public TypedMessage<MatchRoomResponse> {
public:
    static constexpr int32_t WAIT_TO_MATCH = 1;
    static constexpr int32_t MATCHED_OPPONENT = 2;
    static constexpr int32_t INVITATION_COMPLETE = 3;

    PEXA_MESSAGE(MatchRoomResponse, IncomingHeader(GoConst::Category::LOBBY, GoConst::LobbyFlag::MATCH_ROOM),
        (int32_t, ResponseCode),
        (uint8_t, MeChess),
        (uint8_t, OpponentReady),
        (uint8_t, BlockedRule),
        (std::string, OpponentName),
        (std::string, OpponentId),
        (std::string, OpponentCountryCode),
        (int64_t, OpponentFbId))
};

class LeaveRoomResponse : public TypedMessage<LeaveRoomResponse> {
public:
    PEXA_MESSAGE(LeaveRoomResponse, IncomingHeader(GoConst::Category::LOBBY, GoConst::LobbyFlag::LEAVE_ROOM),
        (int32_t, ResponseCode),
        (std::string, UserUd))  // the player who left; spelled so on both ends
};
// clang-format on

}  // namespace Pexa
