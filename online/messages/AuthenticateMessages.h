#pragma once

#include <cstdint>
#include <string>

#include "net/BaseMessage.h"
#include "online/messages/GoConst.h"
#include "online/messages/Headers.h"

// Category AUTHENTICATE.
namespace Pexa {

// One field per line shows the wire order.
// clang-format off
// Client to server, enciphered: guest sign-in.
class SignInRequest : public TypedMessage<SignInRequest> {
public:
    static constexpr int32_t SIGN_TYPE_GUEST = 1;

    PEXA_MESSAGE(SignInRequest,
        OutgoingHeader(GoConst::Category::AUTHENTICATE, GoConst::AuthenticateFlag::SIGN_IN, ENCIPHERED),
        (int32_t, RequestCode),
        (int32_t, Version),
        (uint8_t, OS),  // a Pexa::OS code
        (std::string, DeviceId),
        (std::string, DeviceName),
        (std::string, Name),
        (std::string, CountryCode))
};

// Client to server, enciphered: links a social-network profile.
class SyncFacebookRequest : public TypedMessage<SyncFacebookRequest> {
public:
    PEXA_MESSAGE(SyncFacebookRequest,
        OutgoingHeader(GoConst::Category::AUTHENTICATE, GoConst::AuthenticateFlag::SYNC_FACEBOOK, ENCIPHERED),
        (int32_t, RequestCode),
        (int64_t, FBId),
        (std::string, Email),
        (std::string, FBName),
        (std::string, Birthday),
        (std::string, Gender))
};

// Server to client.
class SignInResponse : public TypedMessage<SignInResponse> {
public:
    static constexpr int32_t SUCCESS = 1;
    static constexpr int32_t FAIL = 2;
    static constexpr int32_t NEED_UPDATE_VERSION = 3;
    static constexpr int32_t SERVER_MAINTAINING = 4;

    PEXA_MESSAGE(SignInResponse,
        IncomingHeader(GoConst::Category::AUTHENTICATE, GoConst::AuthenticateFlag::SIGN_IN),
        (int32_t, ResponseCode),
        (int64_t, FbId),
        (std::string, UserId),
        (std::string, UserName))
};
// clang-format on

}  // namespace Pexa
