#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Standard Base64 (RFC 4648 alphabet, "=" padding).
namespace Pexa::Base64 {

std::string Encode(std::span<const uint8_t> bytes);

// White space is skipped. Nothing unless the rest is whole 4-character groups of the
// alphabet with at most two "=" at the very end. The empty text is valid (zero bytes).
std::optional<std::vector<uint8_t>> Decode(std::string_view text);

inline bool IsValid(std::string_view text) {
    return Decode(text).has_value();
}

}  // namespace Pexa::Base64
