#pragma once

// The frame codec with explicit registry and key, returning results instead of throwing.
// BaseMessage::ToBytes and ParseBytesMessage are the client's shorthands over it.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/BaseMessage.h"
#include "net/MessageRegistry.h"

namespace Pexa {

struct DecodeResult {
    std::unique_ptr<BaseMessage> message;  // null when dropped
    std::string dropReason;                // empty = decoded
    bool silent = false;                   // dropped without logging: frame under 4 bytes or unknown key
    bool unknownKey = false;               // the frame's key is not in the registry
    bool enciphered = false;               // header byte 2 was 1
    int dispatchKey = -1;                  // byte 0 x 255 + byte 1, -1 for frames under 4 bytes

    bool Ok() const { return message != nullptr; }
};

// Decodes one frame. A string field ends the walk when the payload is empty, its length
// byte is 0 or its length byte is at least the whole payload length; the fields not reached
// keep their defaults. Truncated numbers, strings running past the end and undecipherable
// payloads drop the frame with a reason.
DecodeResult DecodeFrame(std::span<const uint8_t> frame, const MessageRegistry& registry,
                         std::string_view key);

// Encodes one frame, enciphering the payload with `key` when the type says so. Empty when
// the type has no header descriptor. Strings over 255 bytes are cut at a character boundary.
std::vector<uint8_t> EncodeFrame(const BaseMessage& message, std::string_view key);

}  // namespace Pexa
