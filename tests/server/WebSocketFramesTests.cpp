#include "server/net/WebSocketFrames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace GomokuServer;

namespace {

constexpr size_t MAX_MESSAGE = 64;

// A client frame as a client sends it: masked, with the shortest length form.
std::vector<uint8_t> ClientFrame(uint8_t first, const std::string& payload, bool masked = true) {
    const uint8_t key[4] = {0x12, 0x34, 0x56, 0x78};
    std::vector<uint8_t> out{first};
    const uint8_t maskBit = masked ? 0x80 : 0;
    if (payload.size() < 126) {
        out.push_back(uint8_t(maskBit | payload.size()));
    } else {
        out.push_back(uint8_t(maskBit | 126));
        out.push_back(uint8_t(payload.size() >> 8));
        out.push_back(uint8_t(payload.size()));
    }
    if (masked) out.insert(out.end(), key, key + 4);
    for (size_t i = 0; i < payload.size(); ++i)
        out.push_back(uint8_t(payload[i]) ^ (masked ? key[i & 3] : 0));
    return out;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> frame, size_t keep) {
    frame.resize(keep);
    return frame;
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Every event of `input` until the reader needs more or fails, as short text.
std::string Events(std::vector<uint8_t> input) {
    WebSocketReader reader(MAX_MESSAGE);
    std::string out;
    size_t at = 0;
    for (;;) {
        size_t used = 0;
        const WsEvent e = reader.Next(std::span<uint8_t>(input).subspan(at), used);
        at += used;
        const std::string body(e.payload.begin(), e.payload.end());
        switch (e.kind) {
            case WsEvent::NeedMore:
                return out + (at == input.size() ? "" : "more");
            case WsEvent::Message:
                out += (e.text ? "text:" : "binary:") + body + ' ';
                break;
            case WsEvent::Fragment:
                out += "fragment ";
                break;
            case WsEvent::Ping:
                out += "ping:" + body + ' ';
                break;
            case WsEvent::Pong:
                out += "pong ";
                break;
            case WsEvent::Close:
                return out + "close:" + std::to_string(e.code) + ':' + body;
            case WsEvent::Error:
                return out + "error:" + std::to_string(e.code);
        }
    }
}

}  // namespace

TEST(WebSocketFrames, ClientFramesAsATable) {
    const std::string big(MAX_MESSAGE + 1, 'x');
    const auto tooBigHeaderOnly = Cut(ClientFrame(0x82, big), 8);  // the length alone says it is too big
    auto huge = std::vector<uint8_t>{0x82, 0x80 | 127, 0x80, 0, 0, 0, 0, 0, 0, 1, 1, 2, 3, 4};
    struct Case {
        const char* what;
        std::vector<uint8_t> input;
        std::string events;
    } cases[] = {
        {"binary", ClientFrame(0x82, "ab"), "binary:ab "},
        {"two frames from one read", Join({ClientFrame(0x81, "hi"), ClientFrame(0x82, "yo")}),
         "text:hi binary:yo "},
        {"a frame cut by the read", Cut(ClientFrame(0x82, "abcdef"), 9), "more"},
        {"a header cut by the read", Cut(ClientFrame(0x82, std::string(MAX_MESSAGE, 'q')), 3), "more"},
        {"16-bit length", ClientFrame(0x82, std::string(MAX_MESSAGE, 'q')),
         "binary:" + std::string(MAX_MESSAGE, 'q') + ' '},
        {"fragments joined, a ping between",
         Join({ClientFrame(0x01, "he"), ClientFrame(0x89, "p"), ClientFrame(0x80, "llo")}),
         "fragment ping:p text:hello "},
        {"pong ignored", ClientFrame(0x8A, "x"), "pong "},
        {"unmasked", ClientFrame(0x82, "ab", false), "error:1002"},
        {"reserved bit", ClientFrame(0xC2, "ab"), "error:1002"},
        {"unknown opcode", ClientFrame(0x83, "ab"), "error:1002"},
        {"control frame in fragments", ClientFrame(0x09, "p"), "error:1002"},
        {"control frame over 125", ClientFrame(0x89, std::string(126, 'p')), "error:1002"},
        {"continuation with nothing to continue", ClientFrame(0x80, "x"), "error:1002"},
        {"new message inside a fragmented one", Join({ClientFrame(0x01, "a"), ClientFrame(0x81, "b")}),
         "fragment error:1002"},
        {"too big, known from the header", tooBigHeaderOnly, "error:1009"},
        {"fragments too big together",
         Join({ClientFrame(0x02, std::string(40, 'a')), ClientFrame(0x80, std::string(40, 'b'))}),
         "fragment error:1009"},
        {"64-bit length with its top bit", huge, "error:1002"},
        {"text that is not UTF-8", ClientFrame(0x81, "\xC0\x80"), "error:1007"},
        {"fragmented text broken across fragments",
         Join({ClientFrame(0x01, "\xE2\x82"), ClientFrame(0x80, "x")}), "fragment error:1007"},
        {"close with code and reason", ClientFrame(0x88, std::string("\x03\xE8", 2) + "bye"),
         "close:1000:bye"},
        {"close without code", ClientFrame(0x88, ""), "close:1005:"},
        {"close of one byte", ClientFrame(0x88, "\x03"), "error:1002"},
        {"close with a reserved code", ClientFrame(0x88, std::string("\x03\xED", 2)), "error:1002"},
    };
    for (const auto& c : cases) EXPECT_EQ(Events(c.input), c.events) << c.what;
}

TEST(WebSocketFrames, ServerHeadersUseTheShortestLength) {
    uint8_t header[WS_MAX_HEADER];
    const std::pair<size_t, size_t> sizes[] = {{0, 2}, {125, 2}, {126, 4}, {65535, 4}, {65536, 10}};
    for (auto [payload, expected] : sizes) {
        EXPECT_EQ(WsServerHeader(WsOpcode::Binary, payload, header), expected) << payload;
        EXPECT_EQ(header[0], 0x82);
    }
    std::vector<uint8_t> out;
    AppendWsFrame(out, WsOpcode::Text, std::vector<uint8_t>{'o', 'k'});
    EXPECT_EQ(out, (std::vector<uint8_t>{0x81, 2, 'o', 'k'}));
    // A close reason is cut to the 125 bytes of a control frame, at a character boundary.
    const auto close = WsClosePayload(1008, std::string(122, 'a') + "\xC3\xA9\xC3\xA9");
    EXPECT_EQ(close.size(), 2u + 122);  // the first "é" would end past byte 125
    EXPECT_EQ(close[0], 0x03);
    EXPECT_EQ(close[1], 0xF0);
}

TEST(WebSocketFrames, HandshakeKeyAndUtf8) {
    EXPECT_EQ(WsAcceptKey("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");  // the RFC's example
    EXPECT_TRUE(IsValidWsKey("dGhlIHNhbXBsZSBub25jZQ=="));
    EXPECT_FALSE(IsValidWsKey("dGhlIHNhbXBsZSBub25jZQ="));
    EXPECT_FALSE(IsValidWsKey("dGhlIHNhbXBsZSBub25j!Q=="));
    const std::pair<std::string, bool> texts[] = {
        {"plain", true},     {"\xC3\xA9", true},      {"\xE4\xBA\x94", true},      {"\xF0\x9F\x98\x80", true},
        {"\xC0\x80", false}, {"\xED\xA0\x80", false}, {"\xF4\x90\x80\x80", false}, {"\xE2\x82", false},
        {"\x80", false},     {"\xFF", false},
    };
    for (const auto& [text, valid] : texts)
        EXPECT_EQ(IsValidUtf8(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())), valid)
            << text;
}
