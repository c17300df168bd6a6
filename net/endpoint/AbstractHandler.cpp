#include "net/endpoint/AbstractHandler.h"

#include "net/endpoint/Websocket.h"
#include "platform/core/Log.h"

namespace Pexa {

void AbstractHandler::Awake() {
    if (Websocket* endpoint = Websocket::instance) {
        endpoint->AddMessageHandler(this);
        return;
    }
    platform::Debug::LogWarning("message handler on " + GetGameObject()->Path() +
                                ": no endpoint in this run, it will receive nothing");
}

void AbstractHandler::OnDestroy() {
    if (Websocket* endpoint = Websocket::instance) endpoint->RemoveMessageHandler(this);
}

}  // namespace Pexa
