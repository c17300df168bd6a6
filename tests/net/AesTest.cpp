#include "net/AES.h"

#include <gtest/gtest.h>

#include "net/Base64.h"
#include "tests/net/ProtocolFixtures.h"

namespace Pexa {
namespace {

using Testing::Bytes;
using Testing::TEST_KEY;

std::vector<uint8_t> Utf8Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// Known answers from OpenSSL's own command line, independent of this code:
//   K=$(printf 'TestKey-16-bytes' | xxd -p)
//   printf '%s' "$PLAIN" | openssl enc -aes-128-cbc -K $K -iv $K | xxd -p
// and for the short key, K=73686f72740000000000000000000000 ("short" zero-filled).
struct KnownAnswer {
    std::string_view key;
    std::string_view plain;
    std::string_view cipherHex;
};

constexpr KnownAnswer KNOWN_ANSWERS[] = {
    {"TestKey-16-bytes", "", "78 48 c1 14 77 24 07 4a bc bd 00 23 70 0e 15 de"},
    {"TestKey-16-bytes", "hi", "70 45 2a 93 db 74 9b c9 ca 6d 3c a1 99 2e ff 34"},
    {"TestKey-16-bytes", "0123456789ABCDEF",
     "34 34 2e 59 a8 97 76 87 06 d0 e8 35 86 c5 9f ff 30 30 26 de ef b9 da 2f 82 16 49 36 31 a0 37 b7"},
    {"TestKey-16-bytes", "Xin chào thế giới",
     "01 20 68 94 0d 77 49 ff a6 09 be c2 59 af 65 a9 9e 9b 60 ff 41 b8 e9 c1 43 e1 52 ae d0 99 e7 90"},
    {"short", "hi", "21 f2 97 e5 ff b6 88 14 82 d8 e1 85 86 00 ba e9"},
    // Only the first 16 bytes of a longer key count: same cipher text as the plain 16-byte key.
    {"TestKey-16-bytes-and-more", "hi", "70 45 2a 93 db 74 9b c9 ca 6d 3c a1 99 2e ff 34"},
};

TEST(AesTest, MatchesOpenSslKnownAnswersBothWays) {
    for (const auto& answer : KNOWN_ANSWERS) {
        SCOPED_TRACE(std::string(answer.key) + " / " + std::string(answer.plain));
        EXPECT_EQ(AES::Encrypt(Utf8Bytes(answer.plain), answer.key), Bytes(answer.cipherHex));
        EXPECT_EQ(AES::Decrypt(Bytes(answer.cipherHex), answer.key), Utf8Bytes(answer.plain));
    }
}

TEST(AesTest, ConfigurationZeroFillsOrCutsTheKeyAndReusesItAsIv) {
    const AesConfig shortKey = AES::GetRijndaelManaged("ab");
    EXPECT_EQ(shortKey.key[0], 'a');
    EXPECT_EQ(shortKey.key[1], 'b');
    for (size_t i = 2; i < 16; ++i) EXPECT_EQ(shortKey.key[i], 0);
    EXPECT_EQ(shortKey.iv, shortKey.key);
    EXPECT_EQ(AES::GetRijndaelManaged("0123456789abcdefXYZ").key,
              AES::GetRijndaelManaged("0123456789abcdef").key);
}

TEST(AesTest, CipherLengthRoundsUpToTheNextWholeBlock) {
    for (size_t plain : {0u, 1u, 2u, 15u, 16u, 17u, 31u, 32u, 300u}) {
        const std::vector<uint8_t> bytes(plain, 0x5A);
        const auto cipher = AES::Encrypt(bytes, TEST_KEY);
        EXPECT_EQ(cipher.size(), (plain / 16 + 1) * 16) << plain;
        EXPECT_EQ(AES::Decrypt(cipher, TEST_KEY), bytes) << plain;
    }
}

TEST(AesTest, UndecipherableInputIsRefusedWithAReason) {
    const auto good = AES::Encrypt(Utf8Bytes("hello"), TEST_KEY);
    struct Case {
        std::string_view what;
        std::vector<uint8_t> cipher;
        std::string_view key;
    };
    const Case cases[] = {
        {"empty", {}, TEST_KEY},
        {"not whole blocks", std::vector<uint8_t>(good.begin(), good.end() - 1), TEST_KEY},
        {"wrong key", good, "another-key-0000"},
        {"random block", std::vector<uint8_t>(16, 0x11), TEST_KEY},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(AES::Decrypt(c.cipher, c.key, &error).has_value()) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(AesTest, TextFormsRoundTripNonAsciiThroughBase64) {
    const std::string text = "Chúc mừng — 恭喜 🎉";
    const std::string cipherText = AES::Encrypt(text, TEST_KEY);
    EXPECT_TRUE(Base64::IsValid(cipherText));
    EXPECT_EQ(AES::Decrypt(cipherText, TEST_KEY), text);
    // Same answer as the byte form: openssl enc ... | base64 of "hi".
    EXPECT_EQ(AES::Encrypt(std::string_view("hi"), TEST_KEY), "cEUqk9t0m8nKbTyhmS7/NA==");
    std::string error;
    EXPECT_FALSE(AES::Decrypt(std::string_view("not base64!"), TEST_KEY, &error).has_value());
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace Pexa
