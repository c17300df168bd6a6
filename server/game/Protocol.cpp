#include "server/game/Protocol.h"

namespace GomokuServer {

const Pexa::MessageRegistry& ClientMessageRegistry() {
    return Pexa::ServerRegistry();
}

DecodedFrame DecodeClientFrame(std::span<const uint8_t> frame, const std::string& key) {
    auto result = Pexa::DecodeFrame(frame, ClientMessageRegistry(), key);
    if (result.message) return {std::move(result.message), ""};
    return {nullptr, result.dropReason.empty() ? std::string("dropped") : result.dropReason};
}

std::vector<uint8_t> EncodeServerFrame(const Pexa::BaseMessage& message, const std::string& key) {
    return Pexa::EncodeFrame(message, key);
}

}  // namespace GomokuServer
