#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace GomokuServer {

// The server side of WebSocket framing (RFC 6455) without sockets: client
// frames are parsed and unmasked in place, server frames are built whole, so
// a connection can read every frame that arrived in one read and write every
// queued frame in one write.
enum class WsOpcode : uint8_t { Continuation = 0, Text = 1, Binary = 2, Close = 8, Ping = 9, Pong = 10 };

// Close codes the server sends.
namespace WsClose {
constexpr uint16_t NORMAL = 1000;
constexpr uint16_t GOING_AWAY = 1001;
constexpr uint16_t PROTOCOL_ERROR = 1002;
constexpr uint16_t NO_STATUS = 1005;  // never sent: a close frame without a code
constexpr uint16_t INVALID_DATA = 1007;
constexpr uint16_t POLICY = 1008;
constexpr uint16_t TOO_BIG = 1009;
}  // namespace WsClose

// What the next frames of a connection's input amount to.
struct WsEvent {
    enum Kind {
        NeedMore,  // no complete frame yet: keep the bytes and read more
        Message,   // a whole text or binary message (its fragments joined)
        Ping,      // to be answered with a pong of the same payload
        Pong,      // nothing to do
        Close,     // the peer's close frame: `code` (NO_STATUS when absent) and `payload` the reason
        Fragment,  // a fragment stored; nothing to deliver yet
        Error,     // broken framing: close with `code`, read nothing more
    };
    Kind kind = NeedMore;
    bool text = false;
    uint16_t code = 0;
    std::span<const uint8_t> payload;  // valid until the next call and while the input is untouched
};

class WebSocketReader {
public:
    explicit WebSocketReader(size_t maxMessageBytes) : maxMessage(maxMessageBytes) {}

    // Reads the first frame of `input` (unmasking it in place) and sets `consumed`
    // to its length; 0 with NeedMore. A message sent in fragments is kept here
    // until its last one; unfragmented messages are not copied.
    WsEvent Next(std::span<uint8_t> input, size_t& consumed);

    // Heap bytes held for a message in fragments (0 for an idle connection).
    size_t HeldBytes() const { return fragments.capacity(); }

private:
    WsEvent Fail(uint16_t code);

    const size_t maxMessage;
    std::vector<uint8_t> fragments;
    bool inMessage = false, messageText = false;
    bool failed = false;
};

// Longest header of a server frame: 2 bytes, 2 of 16-bit length or 8 of 64-bit.
constexpr size_t WS_MAX_HEADER = 10;

// Writes the header of an unmasked, final server frame of `payloadBytes` into
// `out`; returns its length (2, 4 or 10).
size_t WsServerHeader(WsOpcode opcode, size_t payloadBytes, uint8_t* out);
void AppendWsFrame(std::vector<uint8_t>& out, WsOpcode opcode, std::span<const uint8_t> payload);
// A close frame's payload: the code, big-endian, then the reason (cut to fit 125 bytes).
std::vector<uint8_t> WsClosePayload(uint16_t code, std::string_view reason);

bool IsValidUtf8(std::span<const uint8_t> text);

// Sec-WebSocket-Accept for a client's Sec-WebSocket-Key.
std::string WsAcceptKey(std::string_view clientKey);
// A Sec-WebSocket-Key is the Base64 form of 16 bytes.
bool IsValidWsKey(std::string_view clientKey);

}  // namespace GomokuServer
