// Rich-text tags as the game writes them, and what happens to malformed ones.
#include <gtest/gtest.h>

#include "platform/text/Compose.h"
#include "platform/text/RichText.h"

namespace presentation_test {
namespace {

using platform::Color;
using platform::ParseRichText;
using platform::TextSpan;

const Color YELLOW = Color::FromBytes(255, 255, 0);
const Color CHAT_GREEN = Color::FromBytes(0xC1, 0xFF, 0xB2, 0xFF);

struct RichCase {
    const char* input;
    std::vector<TextSpan> expected;
};

TextSpan Plain(std::string t) {
    return {std::move(t), std::nullopt, false};
}
TextSpan Colored(std::string t, Color c, bool bold = false) {
    return {std::move(t), c, bold};
}
TextSpan Bold(std::string t) {
    return {std::move(t), std::nullopt, true};
}
TextSpan SpriteSpan(int n) {
    return {"", std::nullopt, false, n};
}

const RichCase RICH_CASES[] = {
    {"plain", {Plain("plain")}},
    {"<color=\"yellow\">[<b>Guest42</b>] hello</color>\n",
     {Colored("[", YELLOW), Colored("Guest42", YELLOW, true), Colored("] hello", YELLOW), Plain("\n")}},
    {"<color=#C1FFB2FF>hi</color>", {Colored("hi", CHAT_GREEN)}},
    {"<color=#FF000080>x</color>", {Colored("x", Color::FromBytes(255, 0, 0, 128))}},
    {"<color=red>a<color=#0000FF>b</color>c</color>",
     {Colored("a", Color::FromBytes(255, 0, 0)), Colored("b", Color::FromBytes(0, 0, 255)),
      Colored("c", Color::FromBytes(255, 0, 0))}},
    {"<sprite=3>", {SpriteSpan(3)}},
    {"ok <sprite=12> go", {Plain("ok "), SpriteSpan(12), Plain(" go")}},
    {"<b>never closed", {Bold("never closed")}},
    // Not tags: stay as written.
    {"a < b > c", {Plain("a < b > c")}},
    {"<color=nocolour>x</color>", {Plain("<color=nocolour>x</color>")}},
    {"<color=#12345>x", {Plain("<color=#12345>x")}},
    {"stray </b> and </color>", {Plain("stray </b> and </color>")}},
    {"<sprite=-1><sprite=x>", {Plain("<sprite=-1><sprite=x>")}},
    {"<unknown>tag", {Plain("<unknown>tag")}},
    {"<<b>x</b>", {Plain("<"), Bold("x")}},
    {"<noparse><b>x</b></noparse> <b>y</b>", {Plain("<b>x</b> "), Bold("y")}},
    {"<color=red><noparse><color=blue>", {Colored("<color=blue>", Color::FromBytes(255, 0, 0))}},
    {"", {}},
};

TEST(RichText, ParsesTheTagsTheGameWritesAndKeepsEverythingElseLiteral) {
    for (const RichCase& c : RICH_CASES) EXPECT_EQ(ParseRichText(c.input), c.expected) << c.input;
}

// Text from outside (a chat line, a player's name) shows exactly as typed inside any markup.
TEST(RichText, EscapedTextShowsAsTyped) {
    const char* inputs[] = {"plain",
                            "<b>bold?</b>",
                            "<sprite=3><color=red>x",
                            "a</noparse>b<noparse>c",
                            "</NOPARSE></noparse>",
                            "<noparse",
                            "",
                            "<<>>"};
    for (const char* typed : inputs) {
        std::string line = "<color=\"yellow\">[<b>" + platform::EscapeRichText(typed) + "</b>]</color>";
        std::string shown;
        for (const TextSpan& span : ParseRichText(line)) {
            EXPECT_EQ(span.sprite, -1) << typed;
            shown += span.text;
        }
        EXPECT_EQ(shown, "[" + std::string(typed) + "]") << typed;
    }
}

TEST(RichText, NamedAndHexColours) {
    EXPECT_EQ(platform::NamedColor("YELLOW"), YELLOW);
    EXPECT_FALSE(platform::NamedColor("chartreuse-ish"));
    EXPECT_EQ(platform::ParseHexColor("#C1FFB2"), Color::FromBytes(0xC1, 0xFF, 0xB2));
    EXPECT_FALSE(platform::ParseHexColor("#GG0000"));
    EXPECT_FALSE(platform::ParseHexColor("C1FFB2"));
}

// Decomposed Vietnamese (as some keyboards and other clients send it) is drawn precomposed.
TEST(RichText, DecomposedVietnameseIsComposedForTheFont) {
    struct Case {
        const char* decomposed;
        const char* composed;
    };
    const Case cases[] = {
        {"Vie\u0323\u0302t", "Vi\u1EC7t"},    // dot below + circumflex: ệ
        {"Vie\u0302\u0323t", "Vi\u1EC7t"},    // the same marks in the other order
        {"co\u031B\u0300", "c\u1EDD"},        // horn + grave: ờ
        {"Na\u0306m", "N\u0103m"},            // ă
        {"tha\u0306\u0301ng", "th\u1EAFng"},  // ắ
        {"x\u0323\u0302", "x\u0323\u0302"},   // no such letters: marks stay
        {"c\u0327a", "c\u0327a"},             // another accent: untouched
        {"already Vi\u1EC7t", "already Vi\u1EC7t"},
        {"\u0301 leading mark", "\u0301 leading mark"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::ComposeLatinAccents(c.decomposed), c.composed) << c.composed;
}

}  // namespace
}  // namespace presentation_test
