#pragma once

#include <string>

#include "net/BaseMessage.h"

namespace Pexa {

// Server to client: a player lost the connection.
class DisconnectMessage : public TypedMessage<DisconnectMessage> {
public:
    static const MessageDescriptor DESCRIPTOR;
    std::string userId;
};

}  // namespace Pexa
