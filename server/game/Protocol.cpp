#include "server/game/Protocol.h"

namespace GomokuServer {

const Pexa::MessageRegistry& ClientMessageRegistry() {
    return Pexa::ServerRegistry();
}

bool IsMoveFrame(std::span<const uint8_t> frame) {
    const auto& header = *Pexa::TurnRequest::DESCRIPTOR.header;
    return frame.size() >= 2 && frame[0] == header.Category && frame[1] == header.Flag;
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
