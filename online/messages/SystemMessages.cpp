#include "online/messages/SystemMessages.h"

#include "online/messages/GoConst.h"
#include "online/messages/Headers.h"

namespace Pexa {

using namespace GoConst;

namespace {
constexpr FieldDescriptor DISCONNECT_MESSAGE_FIELDS[] = {
    PEXA_FIELD(DisconnectMessage, userId),
};
}  // namespace

constinit const MessageDescriptor DisconnectMessage::DESCRIPTOR{
    "DisconnectMessage", IncomingHeader(Category::SYSTEM, SystemFlag::DISCONNECT), DISCONNECT_MESSAGE_FIELDS,
    &DisconnectMessage::Create};

}  // namespace Pexa
