#pragma once

#include <cstdint>
#include <string>

#include "net/BaseMessage.h"

namespace Pexa {

// Client to server, enciphered: guest sign-in.
class SignInRequest : public TypedMessage<SignInRequest> {
public:
    static const MessageDescriptor DESCRIPTOR;
    static constexpr int32_t SIGN_TYPE_GUEST = 1;

    int32_t RequestCode = 0;
    int32_t Version = 0;
    uint8_t OS = 0;  // a Pexa::OS code
    std::string DeviceId;
    std::string DeviceName;
    std::string Name;
    std::string CountryCode;
};

// Client to server, enciphered: links a social-network profile.
class SyncFacebookRequest : public TypedMessage<SyncFacebookRequest> {
public:
    static const MessageDescriptor DESCRIPTOR;

    int32_t RequestCode = 0;
    int64_t FBId = 0;
    std::string Email;
    std::string FBName;
    std::string Birthday;
    std::string Gender;
};

class SignInResponse : public TypedMessage<SignInResponse> {
public:
    static const MessageDescriptor DESCRIPTOR;
    static constexpr int32_t SUCCESS = 1;
    static constexpr int32_t FAIL = 2;
    static constexpr int32_t NEED_UPDATE_VERSION = 3;
    static constexpr int32_t SERVER_MAINTAINING = 4;

    int32_t ResponseCode = 0;
    int64_t FbId = 0;
    std::string UserId;
    std::string UserName;
};

}  // namespace Pexa
