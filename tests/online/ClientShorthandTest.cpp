#include <gtest/gtest.h>

#include "net/FrameCodec.h"
#include "online/messages/Messages.h"
#include "tests/net/ProtocolFixtures.h"

namespace Pexa {
namespace {

using Testing::Bytes;
using Testing::Hex;

// ToBytes and ParseBytesMessage work from the process-wide key and dictionary, which only
// this test touches.
TEST(ClientShorthandTest, UsesTheProcessKeyAndTheIncomingDictionary) {
    SetKey(std::string(Testing::TEST_KEY));
    EXPECT_EQ(BaseMessage::ParseBytesMessage(Bytes("03 02 00 00 00 00 00 01 07 08 03 61 62 63")), nullptr)
        << "nothing decodes before the dictionary is built";

    RegisterIncomingMessages();
    RegisterIncomingMessages();  // a second endpoint creation adds nothing and does not assert
    EXPECT_EQ(incomingMessageDictionary.Size(), 16u);

    const auto message = BaseMessage::ParseBytesMessage(Bytes("03 02 00 00 00 00 00 01 07 08 03 61 62 63"));
    ASSERT_NE(message, nullptr);
    ASSERT_NE(message->As<TurnResponse>(), nullptr);
    EXPECT_EQ(message->As<TurnResponse>()->UserId, "abc");
    EXPECT_EQ(BaseMessage::ParseBytesMessage(Bytes("03 02 00")), nullptr);
    EXPECT_EQ(BaseMessage::ParseBytesMessage(Bytes("03 0C 00 00")), nullptr);

    SignInRequest signIn;
    signIn.RequestCode = SignInRequest::SIGN_TYPE_GUEST;
    signIn.DeviceId = "d";
    const auto frame = signIn.ToBytes();
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(*frame, EncodeFrame(signIn, Testing::TEST_KEY));
    EXPECT_NE(*frame, EncodeFrame(signIn, "other-key-000000"));

    TurnRequest turn;
    turn.TurnX = 14;
    turn.TurnY = 0;
    EXPECT_EQ(Hex(*turn.ToBytes()), "03 02 00 00 0E 00");
}

}  // namespace
}  // namespace Pexa
