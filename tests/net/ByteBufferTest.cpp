#include "net/ByteBuffer.h"

#include <gtest/gtest.h>

#include <limits>

#include "net/AES.h"
#include "tests/net/ProtocolFixtures.h"

namespace Pexa {
namespace {

using Testing::Bytes;
using Testing::Hex;

template <class T>
std::string Encoded(T value) {
    ByteBuffer buffer;
    buffer.Put(value);
    return Hex(buffer.GetBytes());
}

TEST(ByteBufferTest, NumbersAreBigEndianTwosComplement) {
    EXPECT_EQ(Encoded(uint8_t{0}), "00");
    EXPECT_EQ(Encoded(uint8_t{255}), "FF");
    EXPECT_EQ(Encoded(int16_t{258}), "01 02");
    EXPECT_EQ(Encoded(int16_t{-2}), "FF FE");
    EXPECT_EQ(Encoded(int32_t{258}), "00 00 01 02");
    EXPECT_EQ(Encoded(int32_t{-1}), "FF FF FF FF");
    EXPECT_EQ(Encoded(std::numeric_limits<int32_t>::min()), "80 00 00 00");
    EXPECT_EQ(Encoded(int64_t{-1}), "FF FF FF FF FF FF FF FF");
    EXPECT_EQ(Encoded(int64_t{0x0102030405060708}), "01 02 03 04 05 06 07 08");
    EXPECT_EQ(Encoded(1.0f), "3F 80 00 00");
    EXPECT_EQ(Encoded(-2.5f), "C0 20 00 00");
}

TEST(ByteBufferTest, StringsCarryALengthByteAndAreCutAtACharacterBoundary) {
    EXPECT_EQ(Encoded(std::string("")), "00");
    EXPECT_EQ(Encoded("hi"), "02 68 69");
    EXPECT_EQ(Encoded(std::string_view("\xC3\xA9")), "02 C3 A9");

    const std::string exact(255, 'x');
    EXPECT_EQ(Encoded(exact).size(), 256 * 3 - 1);  // length FF, then 255 bytes
    EXPECT_EQ(Encoded(exact).substr(0, 2), "FF");

    ByteBuffer buffer;
    buffer.Put(std::string(300, 'y'));
    EXPECT_EQ(buffer.Size(), 256u);
    EXPECT_EQ(buffer.GetBytes()[0], 255);

    // 254 ASCII bytes then "é": the two-byte character would straddle the limit, so it goes.
    ByteBuffer straddling;
    straddling.Put(std::string(254, 'a') + "\xC3\xA9");
    EXPECT_EQ(straddling.Size(), 255u);
    EXPECT_EQ(straddling.GetBytes()[0], 254);
}

TEST(ByteBufferTest, UntypedPutForwardsByExactTypeAndSkipsTheRest) {
    const std::pair<std::any, std::string_view> cases[] = {
        {std::any{uint8_t{7}}, "07"},
        {std::any{int16_t{-2}}, "FF FE"},
        {std::any{int32_t{258}}, "00 00 01 02"},
        {std::any{int64_t{-1}}, "FF FF FF FF FF FF FF FF"},
        {std::any{1.0f}, "3F 80 00 00"},
        {std::any{std::string("ab")}, "02 61 62"},
        {std::any{std::string_view("ab")}, "02 61 62"},
        {std::any{"ab"}, "02 61 62"},  // a literal is held as const char*
        {std::any{}, ""},              // absent
        {std::any{3.0}, ""},           // double is no wire type
        {std::any{uint32_t{9}}, ""},   // nor is unsigned int
    };
    for (const auto& [value, encoded] : cases) {
        ByteBuffer buffer;
        buffer.Put(value);
        EXPECT_EQ(Hex(buffer.GetBytes()), encoded) << value.type().name();
    }
}

TEST(ByteBufferTest, NullTextIsSentAsTheEmptyString) {
    ByteBuffer buffer;
    buffer.Put(static_cast<const char*>(nullptr));
    buffer.Put(std::any{static_cast<const char*>(nullptr)});
    EXPECT_EQ(Hex(buffer.GetBytes()), "00 00");
}

TEST(ByteBufferTest, HeaderGoesInFrontAndOnlyThePayloadIsEnciphered) {
    ByteBuffer buffer;
    buffer.SetHeader(1, 2, 1, 0);
    EXPECT_EQ(Hex(buffer.GetBytes()), "01 02 01 00");
    buffer.EncriptData(Testing::TEST_KEY);
    EXPECT_EQ(Hex(buffer.GetBytes()), "01 02 01 00") << "an empty payload stays as it is";

    buffer.Put(uint8_t{0x68});
    buffer.Put(uint8_t{0x69});
    buffer.EncriptData(Testing::TEST_KEY);
    const auto bytes = buffer.GetBytes();
    ASSERT_EQ(bytes.size(), 4u + 16u);
    EXPECT_EQ(Hex({bytes.begin(), bytes.begin() + 4}), "01 02 01 00");
    // "hi" under the test key, as openssl enc gives it (see AesTest).
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.end()),
              Bytes("70 45 2a 93 db 74 9b c9 ca 6d 3c a1 99 2e ff 34"));

    ByteBuffer late;
    late.Put(uint8_t{9});
    late.SetHeader(3, 2, 0, 0);
    EXPECT_EQ(Hex(late.GetBytes()), "03 02 00 00 09");
}

}  // namespace
}  // namespace Pexa
