#pragma once

#include <cstdint>
#include <string>

#include "net/BaseMessage.h"

namespace Pexa {

// Client to server.

class CreateRoomRequest : public TypedMessage<CreateRoomRequest> {
public:
    static const MessageDescriptor DESCRIPTOR;
    int32_t RequestCode = 0;
};

class MatchRoomRequest : public TypedMessage<MatchRoomRequest> {
public:
    static const MessageDescriptor DESCRIPTOR;
    int32_t RequestCode = 0;
};

class LeaveRoomRequest : public TypedMessage<LeaveRoomRequest> {
public:
    static const MessageDescriptor DESCRIPTOR;
    int32_t RequestCode = 0;
};

class SwitchOpponentRequest : public TypedMessage<SwitchOpponentRequest> {
public:
    static const MessageDescriptor DESCRIPTOR;
    int32_t RequestCode = 0;
};

// Server to client.

class CreateRoomResponse : public TypedMessage<CreateRoomResponse> {
public:
    static const MessageDescriptor DESCRIPTOR;
    static constexpr int32_t ROOM_CREATED = 1;
    static constexpr int32_t ROOM_ALREADY_CREATED = 2;
    static constexpr int32_t CANNOT_CREATE_ROOM = 3;

    int32_t ResponseCode = 0;
};

// OpponentFbId follows three strings, so an empty one of them leaves it at 0.
class MatchRoomResponse : public TypedMessage<MatchRoomResponse> {
public:
    static const MessageDescriptor DESCRIPTOR;
    static constexpr int32_t WAIT_TO_MATCH = 1;
    static constexpr int32_t MATCHED_OPPONENT = 2;
    static constexpr int32_t INVITATION_COMPLETE = 3;

    int32_t ResponseCode = 0;
    uint8_t MeChess = 0;
    uint8_t OpponentReady = 0;
    uint8_t BlockedRule = 0;
    std::string OpponentName;
    std::string OpponentId;
    std::string OpponentCountryCode;
    int64_t OpponentFbId = 0;
};

class LeaveRoomResponse : public TypedMessage<LeaveRoomResponse> {
public:
    static const MessageDescriptor DESCRIPTOR;
    int32_t ResponseCode = 0;
    std::string UserUd;  // the player who left; spelled so on both ends
};

}  // namespace Pexa
