#pragma once
// The configured endpoint: server addresses, version bytes and the payload key come from
// the installation configuration; one instance lives for the whole run.
#include <string>

#include "net/endpoint/EndPoint.h"
#include "net/endpoint/ServerInfo.h"

namespace Pexa {

class Websocket : public EndPoint {
public:
    static inline Websocket* instance = nullptr;

    ~Websocket() override;

    std::string EncriptKey;
    int MajorVersion = 1, Minor1Version = 0, Minor2Version = 0, Minor3Version = 1;
    // Development defaults (a local server), kept when the configuration's are unreadable.
    ServerInfo LiveServer{WebsocketProtocol::WS, "127.0.0.1", 8765, "/gomoku"};
    ServerInfo DebugServer{WebsocketProtocol::WS, "127.0.0.1", 8765, "/gomoku"};

    int Version() const {
        return MajorVersion << 24 | Minor1Version << 16 | Minor2Version << 8 | Minor3Version;
    }

protected:
    // Fills the settings from AppConfig, registers the incoming messages, builds connString
    // and sets the key. No connection is made here.
    void OnCreate() override;
    void OnDestroy() override;
    void OnClose(const std::string& message) override;
};

}  // namespace Pexa
