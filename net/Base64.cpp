#include "net/Base64.h"

#include <array>

namespace Pexa::Base64 {

namespace {
constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int8_t INVALID = -1;
constexpr int8_t PAD = -2;
constexpr int8_t SPACE = -3;

constexpr std::array<int8_t, 256> MakeTable() {
    std::array<int8_t, 256> table{};
    for (auto& entry : table) entry = INVALID;
    for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(ALPHABET[i])] = static_cast<int8_t>(i);
    table['='] = PAD;
    for (char c : {' ', '\t', '\n', '\r', '\f', '\v'}) table[static_cast<uint8_t>(c)] = SPACE;
    return table;
}
constexpr std::array<int8_t, 256> TABLE = MakeTable();
}  // namespace

std::string Encode(std::span<const uint8_t> bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) text += ALPHABET[(group >> shift) & 0x3F];
    }
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        const uint32_t group = (bytes[i] << 16) | (rest == 2 ? bytes[i + 1] << 8 : 0);
        text += ALPHABET[(group >> 18) & 0x3F];
        text += ALPHABET[(group >> 12) & 0x3F];
        text += rest == 2 ? ALPHABET[(group >> 6) & 0x3F] : '=';
        text += '=';
    }
    return text;
}

std::optional<std::vector<uint8_t>> Decode(std::string_view text) {
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    uint32_t group = 0;
    int inGroup = 0;  // characters of the current 4-character group, padding included
    int padding = 0;
    for (char c : text) {
        const int8_t value = TABLE[static_cast<uint8_t>(c)];
        if (value == SPACE) continue;
        if (value == INVALID) return std::nullopt;
        if (value == PAD) {
            // "=" may only fill the last one or two places of the final group.
            if (inGroup < 2) return std::nullopt;
            ++padding;
        } else {
            if (padding > 0) return std::nullopt;  // data after padding
            group = (group << 6) | static_cast<uint32_t>(value);
        }
        if (++inGroup < 4) continue;
        if (padding == 0) {
            bytes.push_back(static_cast<uint8_t>(group >> 16));
            bytes.push_back(static_cast<uint8_t>(group >> 8));
            bytes.push_back(static_cast<uint8_t>(group));
        } else {
            group <<= 6 * padding;
            bytes.push_back(static_cast<uint8_t>(group >> 16));
            if (padding == 1) bytes.push_back(static_cast<uint8_t>(group >> 8));
        }
        group = 0;
        inGroup = 0;
        if (padding > 0) padding = 3;  // any later character is invalid
    }
    if (inGroup != 0) return std::nullopt;
    return bytes;
}

}  // namespace Pexa::Base64
