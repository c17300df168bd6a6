#include "net/Base64.h"

#include <gtest/gtest.h>

namespace Pexa {
namespace {

std::vector<uint8_t> Utf8Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

TEST(Base64Test, Rfc4648VectorsBothWays) {
    const std::pair<std::string_view, std::string_view> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(Base64::Encode(Utf8Bytes(plain)), encoded);
        EXPECT_EQ(Base64::Decode(encoded), Utf8Bytes(plain)) << encoded;
    }
    const std::vector<uint8_t> high{0xFB, 0xFF, 0xBF};
    EXPECT_EQ(Base64::Encode(high), "+/+/");
    EXPECT_EQ(Base64::Decode("+/+/"), high);
}

TEST(Base64Test, WhiteSpaceIsSkipped) {
    EXPECT_EQ(Base64::Decode(" Zm9v\r\nYmE=\t"), Utf8Bytes("fooba"));
    EXPECT_EQ(Base64::Decode("Z m 9 v"), Utf8Bytes("foo"));
    EXPECT_EQ(Base64::Decode(" \n "), std::vector<uint8_t>{});
}

TEST(Base64Test, InvalidTextIsRefused) {
    for (std::string_view text : {
             "Zm9",
             "Zm9vY",
             "Z===",
             "====",
             "Zg=",
             "Zg==Zg==",
             "Zg=a",
             "Zm9v=",
             "Zm9v!",
             "{\"rank\":1}",
             "Zm-_",
             "\xC3\xA9\xC3\xA9",
         })
        EXPECT_FALSE(Base64::IsValid(text)) << text;
}

}  // namespace
}  // namespace Pexa
