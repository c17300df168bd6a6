#pragma once
// Base of the scene components that handle server messages: registers with the endpoint
// when created and leaves it when destroyed.
#include "net/endpoint/IMessageHandler.h"
#include "platform/scene/Component.h"

namespace Pexa {

class AbstractHandler : public platform::Component, public IMessageHandler {
public:
    void OnOpen() override {}
    void OnClose(const std::string& reason) override {}

protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace Pexa
