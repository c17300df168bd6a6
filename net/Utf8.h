#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Pexa::Utf8 {

// The longest prefix of `text` of at most `maxBytes` bytes that does not end inside a
// character.
std::string_view CutAtBoundary(std::string_view text, size_t maxBytes);

// Received string bytes as valid UTF-8: every U+0000 removed, every malformed sequence
// replaced by U+FFFD.
std::string DecodeReceived(std::span<const uint8_t> bytes);

}  // namespace Pexa::Utf8
