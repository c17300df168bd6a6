#include "online/messages/AuthenticateMessages.h"

#include "online/messages/GoConst.h"
#include "online/messages/Headers.h"

namespace Pexa {

using namespace GoConst;

namespace {
constexpr FieldDescriptor SIGN_IN_REQUEST_FIELDS[] = {
    PEXA_FIELD(SignInRequest, RequestCode), PEXA_FIELD(SignInRequest, Version),
    PEXA_FIELD(SignInRequest, OS),          PEXA_FIELD(SignInRequest, DeviceId),
    PEXA_FIELD(SignInRequest, DeviceName),  PEXA_FIELD(SignInRequest, Name),
    PEXA_FIELD(SignInRequest, CountryCode),
};
constexpr FieldDescriptor SYNC_FACEBOOK_REQUEST_FIELDS[] = {
    PEXA_FIELD(SyncFacebookRequest, RequestCode), PEXA_FIELD(SyncFacebookRequest, FBId),
    PEXA_FIELD(SyncFacebookRequest, Email),       PEXA_FIELD(SyncFacebookRequest, FBName),
    PEXA_FIELD(SyncFacebookRequest, Birthday),    PEXA_FIELD(SyncFacebookRequest, Gender),
};
constexpr FieldDescriptor SIGN_IN_RESPONSE_FIELDS[] = {
    PEXA_FIELD(SignInResponse, ResponseCode),
    PEXA_FIELD(SignInResponse, FbId),
    PEXA_FIELD(SignInResponse, UserId),
    PEXA_FIELD(SignInResponse, UserName),
};
}  // namespace

constinit const MessageDescriptor SignInRequest::DESCRIPTOR{
    "SignInRequest", OutgoingHeader(Category::AUTHENTICATE, AuthenticateFlag::SIGN_IN, true),
    SIGN_IN_REQUEST_FIELDS, &SignInRequest::Create};
constinit const MessageDescriptor SyncFacebookRequest::DESCRIPTOR{
    "SyncFacebookRequest", OutgoingHeader(Category::AUTHENTICATE, AuthenticateFlag::SYNC_FACEBOOK, true),
    SYNC_FACEBOOK_REQUEST_FIELDS, &SyncFacebookRequest::Create};
constinit const MessageDescriptor SignInResponse::DESCRIPTOR{
    "SignInResponse", IncomingHeader(Category::AUTHENTICATE, AuthenticateFlag::SIGN_IN),
    SIGN_IN_RESPONSE_FIELDS, &SignInResponse::Create};

}  // namespace Pexa
