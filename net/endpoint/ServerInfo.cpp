#include "net/endpoint/ServerInfo.h"

#include <optional>
#include <string_view>

#include "platform/core/Parse.h"

namespace Pexa {

std::string ServerInfo::ConnString() const {
    std::string scheme = Protocol == WebsocketProtocol::WSS ? "wss" : "ws";
    return scheme + "://" + Ip + ":" + std::to_string(Port) + Uri;
}

std::optional<ServerInfo> ServerInfo::Parse(const std::string& address) {
    std::string_view rest = address;
    ServerInfo info;
    if (rest.starts_with("wss://")) {
        info.Protocol = WebsocketProtocol::WSS;
        rest.remove_prefix(6);
    } else if (rest.starts_with("ws://")) {
        info.Protocol = WebsocketProtocol::WS;
        rest.remove_prefix(5);
    } else {
        return std::nullopt;
    }

    size_t pathStart = rest.find('/');
    std::string_view authority = rest.substr(0, pathStart);
    info.Uri = pathStart == std::string_view::npos ? std::string() : std::string(rest.substr(pathStart));

    // The port is required: the address is always written out in full, and the last ':'
    // separates it (a bracketed IPv6 host keeps its own colons inside the brackets).
    size_t colon = authority.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    std::string_view host = authority.substr(0, colon);
    std::string_view port = authority.substr(colon + 1);
    if (host.find_first_of(" \t/?#") != std::string_view::npos) return std::nullopt;
    if (host.find(':') != std::string_view::npos && !(host.front() == '[' && host.back() == ']'))
        return std::nullopt;

    std::optional<int> value = platform::ParseWhole<int>(port);
    if (!value || *value < 1 || *value > 65535) return std::nullopt;

    info.Ip = std::string(host);
    info.Port = *value;
    return info;
}

}  // namespace Pexa
