#pragma once

// The server's side of the client protocol: which messages it reads, how it
// encodes the ones it sends. Everything else comes from the protocol library.
#include "net/FrameCodec.h"
#include "online/messages/Messages.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace GomokuServer {

// The client-to-server (OUTCOMING) message types, by dispatch key.
const Pexa::MessageRegistry& ClientMessageRegistry();

struct DecodedFrame {
    std::unique_ptr<Pexa::BaseMessage> message;  // null when dropped
    std::string reason;
};

// Whether a client frame is a move (TurnRequest), from its header alone: moves
// are rate-limited apart from other frames, before anything is decoded.
bool IsMoveFrame(std::span<const uint8_t> frame);

DecodedFrame DecodeClientFrame(std::span<const uint8_t> frame, const std::string& key);
std::vector<uint8_t> EncodeServerFrame(const Pexa::BaseMessage& message, const std::string& key);

template <class T>
bool Is(const Pexa::BaseMessage& m) {
    return &m.Descriptor() == &T::DESCRIPTOR;
}

template <class T>
const T* As(const Pexa::BaseMessage& m) {
    return Is<T>(m) ? static_cast<const T*>(&m) : nullptr;
}

}  // namespace GomokuServer
