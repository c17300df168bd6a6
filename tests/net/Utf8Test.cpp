#include "net/Utf8.h"

#include <gtest/gtest.h>

namespace Pexa {
namespace {

TEST(Utf8Test, CutFallsOnACharacterBoundary) {
    struct Case {
        std::string_view text;
        size_t max;
        std::string_view kept;
    };
    const Case cases[] = {
        {"abc", 5, "abc"},
        {"abc", 3, "abc"},
        {"abc", 2, "ab"},
        {"a\xC3\xA9", 2, "a"},  // é is two bytes
        {"a\xC3\xA9", 3, "a\xC3\xA9"},
        {"\xE6\x81\xAD\xE5\x96\x9C", 5, "\xE6\x81\xAD"},  // 恭喜, three bytes each
        {"\xF0\x9F\x8E\x89!", 3, ""},                     // a four-byte emoji cannot be split
        {"\xF0\x9F\x8E\x89!", 4, "\xF0\x9F\x8E\x89"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8::CutAtBoundary(c.text, c.max), c.kept) << c.text << " / " << c.max;
}

TEST(Utf8Test, ReceivedTextLosesNulsAndMalformedBytes) {
    auto decode = [](std::string_view raw) {
        return Utf8::DecodeReceived(std::span(reinterpret_cast<const uint8_t*>(raw.data()), raw.size()));
    };
    EXPECT_EQ(decode(std::string_view("ab\0\0", 4)), "ab");
    EXPECT_EQ(decode(std::string_view("a\0b\0c", 5)), "abc");
    EXPECT_EQ(decode("\xE6\x81\xAD\xE5\x96\x9C"), "\xE6\x81\xAD\xE5\x96\x9C");
    EXPECT_EQ(decode("a\xFF"
                     "b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(decode("\xE6\x81"), "\xEF\xBF\xBD\xEF\xBF\xBD");                  // sequence cut short
    EXPECT_EQ(decode("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");                  // overlong "/"
    EXPECT_EQ(decode("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
}

}  // namespace
}  // namespace Pexa
