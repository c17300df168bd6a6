// Line breaking rules of Chinese and Japanese, words that change style midway, the ellipsis
// of Latin text, and labels that shrink to fit their box.
#include "platform/text/TextLayout.h"

#include <gtest/gtest.h>

#include "platform/text/LineBreakRules.h"
#include "platform/text/Utf8.h"
#include "platform/ui/Text.h"
#include "tests/presentation/UiFixture.h"

namespace presentation_test {
namespace {

std::string LineText(const TextLine& line) {
    std::string text;
    for (const TextPiece& piece : line.pieces) text += piece.text;
    return text;
}

std::vector<std::string> Lines(const TextLayout& layout) {
    std::vector<std::string> out;
    for (const TextLine& line : layout.lines) out.push_back(LineText(line));
    return out;
}

char32_t First(const std::string& s) {
    size_t i = 0;
    return utf8::Next(s, i);
}

char32_t Last(const std::string& s) {
    size_t i = utf8::PreviousBoundary(s, s.size());
    return utf8::Next(s, i);
}

struct KinsokuCase {
    const char* text;
    FontFace face;
};

// Each has punctuation that a plain break between any two characters would strand.
const KinsokuCase KINSOKU_CASES[] = {
    {"対局を始めます。相手が退室しました。「待った」を求めています。認めますか？", FontFace::JP},
    {"ちょっと待ってね、コンピューターが考えています……（しばらくお待ちください）", FontFace::JP},
    {"『名人』と【伝説】の対局、ついに開幕！　勝つのはどっち？", FontFace::JP},
    {"对手提出和棋，是否同意？对手请求悔棋。“再来一局”吗？《五子棋》很好玩！", FontFace::SC},
    {"對手已離開房間。對手提出和局，是否同意？「再來一局」吧！（按下準備）", FontFace::TC},
    {"横竖斜皆可：先连成五子者为胜方；禁手规则——黑方不能走双三。", FontFace::SC},
};

// Sweeping the width puts every character of a case at a line's end and start in turn.
TEST(TextLayoutKinsoku, NoLineStartsWithClosingOrEndsWithOpeningPunctuation) {
    constexpr int SIZE = 30;
    for (const KinsokuCase& c : KINSOKU_CASES) {
        for (int chars = 4; chars <= 14; ++chars) {
            for (float extra : {0.0f, 0.5f}) {
                TextLayoutRequest request;
                request.text = c.text;
                request.face = c.face;
                request.pixelSize = SIZE;
                request.maxWidth = (chars + extra) * SIZE;
                std::vector<std::string> lines = Lines(LayoutText(request));
                SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(request.maxWidth));
                ASSERT_GT(lines.size(), 1u);
                std::string rejoined;
                for (size_t i = 0; i < lines.size(); ++i) {
                    const std::string& line = lines[i];
                    ASSERT_FALSE(line.empty());
                    if (i > 0) {
                        EXPECT_FALSE(ForbiddenAtLineStart(First(line))) << "line starts: " << line;
                    }
                    if (i + 1 < lines.size()) {
                        EXPECT_FALSE(ForbiddenAtLineEnd(Last(line))) << "line ends: " << line;
                    }
                    rejoined += line;
                }
                EXPECT_EQ(rejoined, c.text) << "nothing lost or moved";
            }
        }
    }
}

TEST(TextLayoutKinsoku, StrandedPunctuationTakesTheCharacterBeforeItAlong) {
    TextLayoutRequest request;
    request.face = FontFace::JP;
    request.pixelSize = 30;
    request.maxWidth = 3 * 30;  // three full-width characters a line
    request.text = "あいう。えお";
    EXPECT_EQ(Lines(LayoutText(request)), (std::vector<std::string>{"あい", "う。え", "お"}));
    request.text = "あい「うえ」";
    EXPECT_EQ(Lines(LayoutText(request)), (std::vector<std::string>{"あい", "「う", "え」"}));
    request.text = "あいうえお……";
    EXPECT_EQ(Lines(LayoutText(request)), (std::vector<std::string>{"あいう", "え", "お……"}));
}

TEST(TextLayoutKinsoku, RulesCoverFullWidthHalfWidthAndAsciiForms) {
    for (char32_t c :
         {U'。', U'、', U'，', U'．', U'！', U'？', U'）', U'」', U'』', U'】', U'〉', U'》', U'・',
          U'…',  U'ー', U'っ', U'ャ', U'々', U'｡',  U'､',  U'･',  U')',  U'!',  U'?',  U','})
        EXPECT_TRUE(ForbiddenAtLineStart(c)) << static_cast<uint32_t>(c);
    for (char32_t c : {U'（', U'「', U'『', U'【', U'〈', U'《', U'“', U'‘', U'(', U'｢'})
        EXPECT_TRUE(ForbiddenAtLineEnd(c)) << static_cast<uint32_t>(c);
    for (char32_t c : {U'あ', U'中', U'A', U'한', U' '}) {
        EXPECT_FALSE(ForbiddenAtLineStart(c));
        EXPECT_FALSE(ForbiddenAtLineEnd(c));
    }
    EXPECT_TRUE(NoBreakBetween(U'—', U'—'));
    EXPECT_FALSE(NoBreakBetween(U'。', U'「'));
}

TEST(TextLayout, AWordThatChangesStyleMidwayStaysWhole) {
    TextLayoutRequest request;
    request.pixelSize = 30;
    request.text = "Hello <b>Guest</b>42 and <color=\"yellow\">frie</color>nds";
    float wide = LayoutText(request).width;
    for (float part = 0.4f; part < 1; part += 0.02f) {
        request.maxWidth = wide * part;
        for (const std::string& line : Lines(LayoutText(request))) {
            EXPECT_EQ(line.find("Guest") == std::string::npos, line.find("42") == std::string::npos) << line;
            EXPECT_EQ(line.find("frie") == std::string::npos, line.find("nds") == std::string::npos) << line;
        }
    }
}

// The only font draws U+2026 as full-width centred dots, the East Asian form.
TEST(TextLayout, LatinEllipsisIsDrawnAsFullStopsAndEastAsianKeepsItsOwn) {
    struct Case {
        const char* text;
        const char* drawn;
    };
    const Case cases[] = {{"Replaying the match…", "Replaying the match..."},
                          {"Загрузка…", "Загрузка..."},
                          {"불러오는 중…", "불러오는 중..."},
                          {"…and then", "...and then"},
                          {"加载中…", "加载中…"},
                          {"読み込み中……", "読み込み中……"},
                          {"対局 …", "対局 …"},
                          {"中<b>…</b>", "中…"},
                          {"<color=\"yellow\">Wait</color><b>…</b>", "Wait..."}};
    for (const Case& c : cases) {
        TextLayoutRequest request;
        request.text = c.text;
        request.pixelSize = 30;
        EXPECT_EQ(LineText(LayoutText(request).lines.at(0)), c.drawn);
    }
}

// What the opponent picker's name labels meet: 290 x 44 units, 32 bold.
TextLayoutRequest NameLabel(const char* text) {
    TextLayoutRequest request;
    request.text = text;
    request.bold = true;
    request.pixelSize = 32;
    request.maxWidth = request.boxWidth = 290;
    request.boxHeight = 44;
    request.minPixelSize = 22;
    return request;
}

TEST(TextLayoutShrink, PicksTheLargestSizeThatFitsOnOneLine) {
    TextLayoutRequest request = NameLabel("Нефритовый дракон");
    TextLayoutRequest plain = request;
    plain.minPixelSize = 0;
    ASSERT_EQ(LayoutText(plain).lines.size(), 2u) << "the case wraps at full size";

    TextLayout fitted = LayoutText(request);
    ASSERT_EQ(fitted.lines.size(), 1u);
    EXPECT_LT(fitted.pixelSize, 32);
    EXPECT_GE(fitted.pixelSize, request.minPixelSize);
    EXPECT_LE(fitted.width, request.boxWidth + 0.5f);
    plain.maxWidth = 0;
    plain.pixelSize = fitted.pixelSize + 1;
    EXPECT_GT(LayoutText(plain).width, request.boxWidth + 0.5f) << "one size larger would not fit";
}

TEST(TextLayoutShrink, TextThatFitsKeepsItsSizeAndLines) {
    TextLayoutRequest request = NameLabel("Jade Dragon");
    TextLayoutRequest plain = request;
    plain.minPixelSize = 0;
    TextLayout fitted = LayoutText(request), natural = LayoutText(plain);
    EXPECT_EQ(fitted.pixelSize, 32);
    EXPECT_EQ(Lines(fitted), Lines(natural));
    EXPECT_FLOAT_EQ(fitted.width, natural.width);
    EXPECT_EQ(natural.pixelSize, 32);
}

TEST(TextLayoutShrink, StopsAtTheFloorAndWrapsThere) {
    TextLayoutRequest request = NameLabel("Grandmaster Sage of the Western Mountains");
    TextLayout fitted = LayoutText(request);
    EXPECT_EQ(fitted.pixelSize, request.minPixelSize);
    EXPECT_GT(fitted.lines.size(), 1u);
    for (const TextLine& line : fitted.lines) EXPECT_LE(line.width, request.maxWidth + 0.5f);

    request.maxWidth = 0;  // a label that does not wrap stays one line at the floor
    fitted = LayoutText(request);
    EXPECT_EQ(fitted.pixelSize, request.minPixelSize);
    EXPECT_EQ(fitted.lines.size(), 1u);
}

TEST(TextLayoutShrink, ATallBoxWrapsAtFullSizeBeforeShrinkingFurther) {
    TextLayoutRequest request = NameLabel("Five stones in a row win the game, across, down or diagonally.");
    request.boxHeight = 200;  // four lines of 32
    TextLayout fitted = LayoutText(request);
    EXPECT_EQ(fitted.pixelSize, 32);
    EXPECT_GT(fitted.lines.size(), 1u);
    EXPECT_LE(fitted.height, request.boxHeight + 0.5f);

    request.boxHeight = 100;  // two lines only at a smaller size
    fitted = LayoutText(request);
    EXPECT_LT(fitted.pixelSize, 32);
    EXPECT_GE(fitted.pixelSize, request.minPixelSize);
    EXPECT_LE(fitted.height, request.boxHeight + 0.5f);
}

TEST(TextLayoutShrink, AWordTooLongForTheLineShrinksRatherThanBreaks) {
    TextLayoutRequest request = NameLabel("コンピューター");
    request.bold = false;
    request.pixelSize = 30;
    request.maxWidth = request.boxWidth = 184;  // a 200-unit chip less its padding
    request.boxHeight = 60;
    request.minPixelSize = 21;
    TextLayout fitted = LayoutText(request);
    EXPECT_EQ(fitted.lines.size(), 1u);
    EXPECT_LT(fitted.pixelSize, 30);
    EXPECT_LE(fitted.width, 184.5f);
}

class TextBestFitTest : public UiFixture {};

TEST_F(TextBestFitTest, LabelsShrinkOnlyWhenAskedAndNeverBelowTheirFloor) {
    GameObject* go = MakeRect("Name", canvas->GetTransform(), {0, 0}, {0, 0}, {290, 44}, {0, 0});
    auto* text = go->AddComponent<Text>();
    text->fontSize = 32;
    text->bold = true;
    text->SetText("Нефритовый дракон");
    float scale = Canvas::Of(text)->ScaleFactor();
    int full = static_cast<int>(std::lround(32 * scale));
    EXPECT_EQ(text->Layout(scale).pixelSize, full);
    EXPECT_EQ(text->Layout(scale).lines.size(), 2u) << "off by default: it wraps";

    text->bestFit = true;
    EXPECT_EQ(text->Layout(scale).lines.size(), 1u);
    EXPECT_LT(text->Layout(scale).pixelSize, full);
    EXPECT_GE(text->Layout(scale).pixelSize, std::lround(32 * 0.7f * scale));

    text->minFontSize = 30;  // a floor above what fitting needs
    EXPECT_EQ(text->Layout(scale).pixelSize, std::lround(30 * scale));
    EXPECT_EQ(text->Layout(scale).lines.size(), 2u);
}

}  // namespace
}  // namespace presentation_test
