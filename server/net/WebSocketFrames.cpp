#include "server/net/WebSocketFrames.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstring>

namespace GomokuServer {
namespace {

constexpr uint8_t FIN = 0x80;
constexpr uint8_t RESERVED_BITS = 0x70;
constexpr uint8_t OPCODE_BITS = 0x0F;
constexpr uint8_t MASKED = 0x80;
constexpr size_t MAX_CONTROL_PAYLOAD = 125;
constexpr size_t MASK_BYTES = 4;

bool IsKnownOpcode(uint8_t op) {
    return op <= 2 || (op >= 8 && op <= 10);
}

// Codes a peer may send in a close frame; the others are reserved or local-only.
bool IsSendableCloseCode(uint16_t code) {
    return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1011) || (code >= 3000 && code <= 4999);
}

void Unmask(uint8_t* data, size_t size, const uint8_t* key) {
    for (size_t i = 0; i < size; ++i) data[i] ^= key[i & 3];
}

}  // namespace

WsEvent WebSocketReader::Fail(uint16_t code) {
    failed = true;
    WsEvent e;
    e.kind = WsEvent::Error;
    e.code = code;
    return e;
}

WsEvent WebSocketReader::Next(std::span<uint8_t> input, size_t& consumed) {
    consumed = 0;
    if (failed) return Fail(WsClose::PROTOCOL_ERROR);
    // A joined message was handed out by the previous call: its bytes go now.
    if (!inMessage && !fragments.empty()) std::vector<uint8_t>().swap(fragments);
    if (input.size() < 2) return {};
    const uint8_t b0 = input[0], b1 = input[1];
    const bool fin = b0 & FIN;
    const uint8_t op = b0 & OPCODE_BITS;
    // No extension is ever negotiated, so reserved bits are an error; client frames must be masked.
    if ((b0 & RESERVED_BITS) || !(b1 & MASKED) || !IsKnownOpcode(op)) return Fail(WsClose::PROTOCOL_ERROR);
    const bool control = op >= 8;
    const uint8_t len7 = b1 & 0x7F;
    if (control && (!fin || len7 > MAX_CONTROL_PAYLOAD)) return Fail(WsClose::PROTOCOL_ERROR);
    const size_t lengthBytes = len7 == 126 ? 2 : len7 == 127 ? 8 : 0;
    const size_t headerBytes = 2 + lengthBytes + MASK_BYTES;
    if (input.size() < headerBytes) return {};
    uint64_t length = len7;
    if (lengthBytes) {
        length = 0;
        for (size_t i = 0; i < lengthBytes; ++i) length = (length << 8) | input[2 + i];
        if (length >> 63) return Fail(WsClose::PROTOCOL_ERROR);
    }
    // Too big is known from the header: the payload is never buffered.
    if (!control && (length > maxMessage || (op == 0 && fragments.size() + length > maxMessage)))
        return Fail(WsClose::TOO_BIG);
    if (input.size() - headerBytes < length) return {};
    uint8_t* payload = input.data() + headerBytes;
    Unmask(payload, size_t(length), input.data() + headerBytes - MASK_BYTES);
    consumed = headerBytes + size_t(length);
    std::span<const uint8_t> body(payload, size_t(length));

    WsEvent e;
    switch (WsOpcode(op)) {
        case WsOpcode::Ping:
            e.kind = WsEvent::Ping;
            e.payload = body;
            return e;
        case WsOpcode::Pong:
            e.kind = WsEvent::Pong;
            return e;
        case WsOpcode::Close:
            e.kind = WsEvent::Close;
            e.code = WsClose::NO_STATUS;
            if (body.size() == 1) return Fail(WsClose::PROTOCOL_ERROR);
            if (body.size() >= 2) {
                e.code = uint16_t(body[0] << 8 | body[1]);
                if (!IsSendableCloseCode(e.code)) return Fail(WsClose::PROTOCOL_ERROR);
                e.payload = body.subspan(2);
                if (!IsValidUtf8(e.payload)) return Fail(WsClose::INVALID_DATA);
            }
            return e;
        case WsOpcode::Continuation:
            if (!inMessage) return Fail(WsClose::PROTOCOL_ERROR);
            fragments.insert(fragments.end(), body.begin(), body.end());
            if (!fin) {
                e.kind = WsEvent::Fragment;
                return e;
            }
            inMessage = false;
            if (messageText && !IsValidUtf8(fragments)) return Fail(WsClose::INVALID_DATA);
            e.kind = WsEvent::Message;
            e.text = messageText;
            e.payload = fragments;
            return e;
        default:  // Text or Binary
            if (inMessage) return Fail(WsClose::PROTOCOL_ERROR);
            if (!fin) {
                inMessage = true;
                messageText = op == uint8_t(WsOpcode::Text);
                fragments.assign(body.begin(), body.end());
                e.kind = WsEvent::Fragment;
                return e;
            }
            e.text = op == uint8_t(WsOpcode::Text);
            if (e.text && !IsValidUtf8(body)) return Fail(WsClose::INVALID_DATA);
            e.kind = WsEvent::Message;
            e.payload = body;
            return e;
    }
}

size_t WsServerHeader(WsOpcode opcode, size_t payloadBytes, uint8_t* out) {
    out[0] = uint8_t(FIN | uint8_t(opcode));
    if (payloadBytes < 126) {
        out[1] = uint8_t(payloadBytes);
        return 2;
    }
    if (payloadBytes <= 0xFFFF) {
        out[1] = 126;
        out[2] = uint8_t(payloadBytes >> 8);
        out[3] = uint8_t(payloadBytes);
        return 4;
    }
    out[1] = 127;
    for (int i = 0; i < 8; ++i) out[2 + i] = uint8_t(uint64_t(payloadBytes) >> (56 - 8 * i));
    return 10;
}

void AppendWsFrame(std::vector<uint8_t>& out, WsOpcode opcode, std::span<const uint8_t> payload) {
    uint8_t header[WS_MAX_HEADER];
    const size_t n = WsServerHeader(opcode, payload.size(), header);
    out.insert(out.end(), header, header + n);
    out.insert(out.end(), payload.begin(), payload.end());
}

std::vector<uint8_t> WsClosePayload(uint16_t code, std::string_view reason) {
    size_t keep = std::min(reason.size(), MAX_CONTROL_PAYLOAD - 2);
    // Cut at a character boundary: the peer checks the reason is UTF-8.
    while (keep > 0 && keep < reason.size() && (uint8_t(reason[keep]) & 0xC0) == 0x80) --keep;
    std::vector<uint8_t> out(2 + keep);
    out[0] = uint8_t(code >> 8);
    out[1] = uint8_t(code);
    std::memcpy(out.data() + 2, reason.data(), keep);
    return out;
}

bool IsValidUtf8(std::span<const uint8_t> s) {
    size_t i = 0;
    while (i < s.size()) {
        const uint8_t c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t extra;
        uint32_t cp;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (s.size() - i <= extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        static constexpr uint32_t LEAST[] = {0, 0x80, 0x800, 0x10000};
        if (cp < LEAST[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

std::string WsAcceptKey(std::string_view clientKey) {
    static constexpr std::string_view GUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    std::string joined(clientKey);
    joined += GUID;
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(joined.data()), joined.size(), digest);
    unsigned char encoded[4 * ((SHA_DIGEST_LENGTH + 2) / 3) + 1];
    const int n = EVP_EncodeBlock(encoded, digest, SHA_DIGEST_LENGTH);
    return std::string(reinterpret_cast<const char*>(encoded), size_t(n));
}

bool IsValidWsKey(std::string_view key) {
    if (key.size() != 24 || key.substr(22) != "==") return false;
    return std::all_of(key.begin(), key.begin() + 22, [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
               c == '/';
    });
}

}  // namespace GomokuServer
