#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace GomokuBot {

// The client side of WebSocket framing (RFC 6455) on bytes, so a bot's
// connection costs one buffer and plain socket calls: frames are masked into
// the connection's output as they are queued, and every frame of a read is
// parsed where it landed.
enum class ClientOpcode : uint8_t { Continuation = 0, Text = 1, Binary = 2, Close = 8, Ping = 9, Pong = 10 };

// Appends one final, masked client frame (masking key `mask`, as RFC 6455 requires of clients).
inline void AppendClientFrame(std::vector<uint8_t>& out, ClientOpcode opcode,
                              std::span<const uint8_t> payload, uint32_t mask) {
    const size_t n = payload.size();
    out.push_back(uint8_t(0x80 | uint8_t(opcode)));
    if (n < 126) {
        out.push_back(uint8_t(0x80 | n));
    } else if (n <= 0xFFFF) {
        out.push_back(0x80 | 126);
        out.push_back(uint8_t(n >> 8));
        out.push_back(uint8_t(n));
    } else {
        out.push_back(0x80 | 127);
        for (int shift = 56; shift >= 0; shift -= 8) out.push_back(uint8_t(uint64_t(n) >> shift));
    }
    uint8_t key[4];
    std::memcpy(key, &mask, 4);
    out.insert(out.end(), key, key + 4);
    const size_t start = out.size();
    out.resize(start + n);
    for (size_t i = 0; i < n; ++i) out[start + i] = uint8_t(payload[i] ^ key[i % 4]);
}

inline void AppendClientFrame(std::vector<uint8_t>& out, ClientOpcode opcode, std::string_view text,
                              uint32_t mask) {
    AppendClientFrame(out, opcode,
                      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                      mask);
}

struct ServerFrame {
    ClientOpcode opcode = ClientOpcode::Continuation;
    bool final = true;
    std::span<const uint8_t> payload;
};

// The first server frame of `in`: its length in bytes, 0 when it is not all
// there yet, or SIZE_MAX for a frame no server may send (masked, or a length
// past 2^63).
inline size_t ParseServerFrame(std::span<const uint8_t> in, ServerFrame& frame) {
    if (in.size() < 2) return 0;
    if (in[1] & 0x80) return SIZE_MAX;
    size_t header = 2;
    uint64_t n = in[1] & 0x7F;
    if (n == 126) {
        if (in.size() < 4) return 0;
        n = uint64_t(in[2]) << 8 | in[3];
        header = 4;
    } else if (n == 127) {
        if (in.size() < 10) return 0;
        n = 0;
        for (int i = 2; i < 10; ++i) n = n << 8 | in[size_t(i)];
        if (n >> 63) return SIZE_MAX;
        header = 10;
    }
    if (in.size() - header < n) return 0;
    frame.final = (in[0] & 0x80) != 0;
    frame.opcode = ClientOpcode(in[0] & 0x0F);
    frame.payload = in.subspan(header, size_t(n));
    return header + size_t(n);
}

}  // namespace GomokuBot
