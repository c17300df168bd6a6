/*
 * Checks that a peer message survives encoding and decoding unchanged, and that damaged bytes
 * decode to nothing. The refusal cases each alter one valid encoding, which is first shown to
 * decode.
 */
#include "server/cluster/ClusterWire.h"

#include <gtest/gtest.h>

namespace GomokuServer {
namespace {

TEST(ClusterWire, MessagesRoundTripWithBinaryBodies) {
    // Without the explicit length the string would end at the zero byte, after two of its five
    // bytes.
    const std::string frame("\x03\x02\x00\xff\x07", 5);  // a game frame: zero bytes and all
    PeerMessage sent{PeerMessageKind::ToClient, "0123456789abcdef", (uint64_t(1) << 62) + 5, 77, frame};
    auto got = DecodePeerMessage(EncodePeerMessage(sent));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->kind, PeerMessageKind::ToClient);
    EXPECT_EQ(got->from, sent.from);
    EXPECT_EQ(got->a, sent.a);
    EXPECT_EQ(got->b, 77u);
    EXPECT_EQ(got->body, frame);
}

TEST(ClusterWire, MalformedMessagesAreRefused) {
    // With an empty body, dropping the last byte cuts into the numbers.
    const std::string good = EncodePeerMessage({PeerMessageKind::Gone, "p1", 1, 2, ""});
    EXPECT_TRUE(DecodePeerMessage(good));
    EXPECT_FALSE(DecodePeerMessage(""));
    EXPECT_FALSE(DecodePeerMessage(good.substr(0, good.size() - 1))) << "truncated numbers";
    std::string unknown = good;
    unknown[0] = char(0);
    EXPECT_FALSE(DecodePeerMessage(unknown));
    unknown[0] = char(200);
    EXPECT_FALSE(DecodePeerMessage(unknown));
    std::string longSender = good;
    // Where char is signed this stores -6, so the length must be read as unsigned to give 250.
    longSender[1] = char(250);  // a sender longer than the message
    EXPECT_FALSE(DecodePeerMessage(longSender));
}

}  // namespace
}  // namespace GomokuServer
