#pragma once

#include <string>

#include "net/BaseMessage.h"
#include "online/messages/GoConst.h"
#include "online/messages/Headers.h"

namespace Pexa {

// One field per line shows the wire order.
// clang-format off
// Server to client: a player lost the connection.
class DisconnectMessage : public TypedMessage<DisconnectMessage> {
public:
    PEXA_MESSAGE(DisconnectMessage,
        IncomingHeader(GoConst::Category::SYSTEM, GoConst::SystemFlag::DISCONNECT),
        (std::string, userId))
};
// clang-format on

}  // namespace Pexa
