/*
 * Packs a peer message into bytes and unpacks it again; both functions spell out the same layout,
 * so a change to one must be made in the other.
 */
#include "server/cluster/ClusterWire.h"

#include <algorithm>

namespace GomokuServer {
namespace {

// Most significant byte first, whatever the host's own order: 258 ends in the bytes 1 and 2.
void PutNumber(std::string& out, uint64_t v) {
    for (int i = 7; i >= 0; --i) out.push_back(char(uint8_t(v >> (8 * i))));
}

// Does not check bounds: the caller must make sure that eight bytes follow from `at`.
uint64_t GetNumber(std::string_view in, size_t at) {
    uint64_t v = 0;
    for (size_t i = 0; i < 8; ++i) v = (v << 8) | uint8_t(in[at + i]);
    return v;
}

constexpr uint8_t LAST_KIND = uint8_t(PeerMessageKind::Leaving);

}  // namespace

std::string EncodePeerMessage(const PeerMessage& m) {
    std::string out;
    // The length has one byte on the wire, so a longer sender name is cut to 255 bytes.
    const size_t senderBytes = std::min<size_t>(m.from.size(), 255);
    out.reserve(2 + senderBytes + 16 + m.body.size());
    out.push_back(char(m.kind));
    out.push_back(char(uint8_t(senderBytes)));
    out.append(m.from, 0, senderBytes);
    PutNumber(out, m.a);
    PutNumber(out, m.b);
    out += m.body;
    return out;
}

std::optional<PeerMessage> DecodePeerMessage(std::string_view in) {
    if (in.size() < 2) return std::nullopt;
    const uint8_t kind = uint8_t(in[0]);
    const size_t senderBytes = uint8_t(in[1]);
    // An empty body passes: with a 3-byte sender, 21 bytes are enough.
    if (kind < 1 || kind > LAST_KIND || in.size() < 2 + senderBytes + 16) return std::nullopt;
    PeerMessage m;
    m.kind = PeerMessageKind(kind);
    m.from = std::string(in.substr(2, senderBytes));
    m.a = GetNumber(in, 2 + senderBytes);
    m.b = GetNumber(in, 2 + senderBytes + 8);
    m.body = std::string(in.substr(2 + senderBytes + 16));
    return m;
}

}  // namespace GomokuServer
