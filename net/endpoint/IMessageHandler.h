#pragma once
#include <string>

#include "net/BaseMessage.h"

namespace Pexa {

// Receives the endpoint's events on the main thread, in registration order.
class IMessageHandler {
public:
    virtual ~IMessageHandler() = default;
    virtual void OnOpen() = 0;
    virtual void OnClose(const std::string& reason) = 0;
    virtual void OnHandleMessage(BaseMessage& message) = 0;
};

}  // namespace Pexa
