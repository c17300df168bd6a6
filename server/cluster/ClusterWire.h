#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace GomokuServer {

// What one server process publishes to another's channel (or to all of them).
enum class PeerMessageKind : uint8_t {
    Join = 1,        // a: asker's session, b: room; body: JSON {code, inviter, account}
    Joined = 2,      // a: asker's session, b: its stand-in's session; body: JSON {opponent, opponentHere}
    Refused = 3,     // a: asker's session
    ToClient = 4,    // a: the player's session at home; body: a server frame
    FromClient = 5,  // a: the stand-in's session; body: a client frame
    Gone = 6,        // a: the stand-in's session: its player's connection went
    Released = 7,    // a: the player's session at home: it left the room over there
    State = 8,       // a: the player's session at home; body: JSON {running, opponent, opponentHere}
    Close = 9,       // a: the player's session at home: close its connection
    SignedIn = 10,   // body: user id (to all)
    Invite = 11,     // a: inviter's session, b: its room; body: inviter's name (to all)
    Leaving = 12,    // the sender shuts down (to all)
};

struct PeerMessage {
    PeerMessageKind kind{};
    std::string from;  // the sending process
    uint64_t a = 0;
    uint64_t b = 0;
    std::string body;
};

// kind, length-prefixed sender, two 64-bit numbers, then the body to the end.
std::string EncodePeerMessage(const PeerMessage& m);
std::optional<PeerMessage> DecodePeerMessage(std::string_view bytes);

}  // namespace GomokuServer
