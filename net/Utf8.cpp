#include "net/Utf8.h"

namespace Pexa::Utf8 {

namespace {
bool IsContinuation(uint8_t byte) {
    return (byte & 0xC0) == 0x80;
}

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

// Length of the well-formed sequence starting at `at`, or 0 when it is malformed
// (overlong forms, surrogates and code points past U+10FFFF included).
size_t SequenceLength(std::span<const uint8_t> bytes, size_t at) {
    const uint8_t lead = bytes[at];
    if (lead < 0x80) return 1;
    size_t length;
    uint32_t min;
    uint32_t code;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        min = 0x80;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        min = 0x800;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        min = 0x10000;
        code = lead & 0x07;
    } else
        return 0;
    if (at + length > bytes.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        if (!IsContinuation(bytes[at + i])) return 0;
        code = (code << 6) | (bytes[at + i] & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}
}  // namespace

std::string_view CutAtBoundary(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    size_t end = maxBytes;
    // Back up over continuation bytes so the cut falls before a character's lead byte.
    while (end > 0 && IsContinuation(static_cast<uint8_t>(text[end]))) --end;
    return text.substr(0, end);
}

std::string DecodeReceived(std::span<const uint8_t> bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (size_t at = 0; at < bytes.size();) {
        const size_t length = SequenceLength(bytes, at);
        if (length == 0) {
            text += REPLACEMENT;
            ++at;
            continue;
        }
        if (!(length == 1 && bytes[at] == 0)) text.append(reinterpret_cast<const char*>(&bytes[at]), length);
        at += length;
    }
    return text;
}

}  // namespace Pexa::Utf8
