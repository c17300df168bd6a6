#pragma once
// Address of one game server.
#include <optional>
#include <string>

namespace Pexa {

enum class WebsocketProtocol { WS = 0, WSS = 1 };

struct ServerInfo {
    WebsocketProtocol Protocol = WebsocketProtocol::WS;
    std::string Ip;
    int Port = 0;
    std::string Uri;  // appended right after the port: begins with "/" or is empty

    // "ws://" or "wss://", Ip, ":", Port, Uri.
    std::string ConnString() const;
    // Reads "ws://host:port/path" (or wss); nothing when the address is not of that form.
    static std::optional<ServerInfo> Parse(const std::string& address);
};

}  // namespace Pexa
