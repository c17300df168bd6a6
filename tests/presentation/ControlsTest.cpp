// Toggles and their groups, button states, and label measuring.
#include "UiFixture.h"

#include "platform/text/TextLayout.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace presentation_test {
namespace {

float PreferredOf(const std::string& value, Text* like) {
    std::string saved = like->GetText();
    like->SetText(value);
    float h = like->PreferredHeight();
    like->SetText(saved);
    return h;
}

class ControlsTest : public UiFixture {
protected:
    Toggle* MakeToggle(const std::string& name, ToggleGroup* group, float x) {
        GameObject* go = MakeRect(name, canvas->GetTransform(), {0, 0}, {0, 0}, {100, 60}, {x, 100});
        auto* toggle = go->AddComponent<Toggle>();
        toggle->targetGraphic = go->AddComponent<Image>();
        toggle->SetGroup(group);
        toggle->onValueChanged.AddListener([this, name](bool on) { log += name + (on ? "+ " : "- "); });
        return toggle;
    }
    std::string log;
};

TEST_F(ControlsTest, ToggleGroupKeepsOneOnAndReportsEveryChange) {
    auto* group = canvas->AddComponent<ToggleGroup>();
    Toggle* a = MakeToggle("a", group, 0);
    Toggle* b = MakeToggle("b", group, 200);
    Toggle* c = MakeToggle("c", group, 400);
    a->SetIsOn(true);  // by code: still an event
    EXPECT_EQ(log, "a+ ");
    Tap({250, 130});  // the player turns b on: a turns off first, then b reports
    EXPECT_EQ(log, "a+ a- b+ ");
    EXPECT_EQ(group->ActiveToggle(), b);
    Tap({250, 130});  // tapping the toggle that is on keeps it on
    EXPECT_TRUE(b->IsOn());
    EXPECT_EQ(log, "a+ a- b+ ");
    c->SetIsOn(true);
    EXPECT_EQ(log, "a+ a- b+ b- c+ ");
    c->SetIsOn(true);  // no change, no event
    EXPECT_EQ(log, "a+ a- b+ b- c+ ");
    a->SetIsOnWithoutNotify(true);  // turns c off silently as well
    EXPECT_TRUE(a->IsOn());
    EXPECT_FALSE(c->IsOn());
    EXPECT_EQ(log, "a+ a- b+ b- c+ ");

    group->allowSwitchOff = true;
    Tap({50, 130});
    EXPECT_FALSE(a->IsOn());
    EXPECT_EQ(group->ActiveToggle(), nullptr);
    EXPECT_EQ(log, "a+ a- b+ b- c+ a- ");
}

TEST_F(ControlsTest, LeavingAGroupAndDestroyedTogglesNoLongerCount) {
    auto* group = canvas->AddComponent<ToggleGroup>();
    Toggle* a = MakeToggle("a", group, 0);
    Toggle* b = MakeToggle("b", group, 200);
    a->SetIsOn(true);
    b->SetGroup(nullptr);
    b->SetIsOn(true);
    EXPECT_TRUE(a->IsOn());  // b is on its own now
    GameObject::Destroy(a->GetGameObject());
    Runtime::RunFrame();
    EXPECT_TRUE(group->Toggles().empty());
    // A toggle that joins while on turns the group's other toggle off.
    Toggle* c = MakeToggle("c", group, 400);
    c->SetIsOn(true);
    b->SetGroup(group);
    EXPECT_FALSE(c->IsOn());
    EXPECT_TRUE(b->IsOn());
}

TEST_F(ControlsTest, DisabledControlsIgnoreClicksAndShowTheirState) {
    int clicks = 0;
    Button* b = MakeButton("B", canvas->GetTransform(), {0, 0, 100, 100});
    b->onClick.AddListener([&] { ++clicks; });
    b->SetInteractable(false);
    b->OnPointerClick();  // as the scripted driver presses
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(b->StateColor(), b->colors.disabledColor);
    b->SetInteractable(true);
    Frame([] { Input::FeedTouch(0, TouchPhase::Began, {50, 50}); });
    EXPECT_EQ(b->StateColor(), b->colors.pressedColor);
    Frame([] { Input::FeedTouch(0, TouchPhase::Ended, {50, 50}); });
    EXPECT_EQ(clicks, 1);
    EXPECT_NE(b->StateColor(), b->colors.pressedColor);
}

TEST_F(ControlsTest, LabelsWrapAndMeasureTheirPreferredHeight) {
    GameObject* go = MakeRect("Label", canvas->GetTransform(), {0, 0}, {0, 0}, {300, 50}, {0, 0});
    auto* text = go->AddComponent<Text>();
    text->fontSize = 30;
    text->SetText("Five");
    float one = text->PreferredHeight();
    EXPECT_GT(one, 30);
    EXPECT_LT(one, 60);
    text->SetText("Five stones in a row win the game, across, down or diagonally.");
    EXPECT_GE(text->PreferredHeight(), 2.5f * one);
    text->SetText("一行五子即获胜，横竖斜皆可，先连成者为胜方。");  // no spaces: breaks between characters
    EXPECT_GE(text->PreferredHeight(), 1.9f * one);
    text->SetText("a\nb\nc");
    float three = text->PreferredHeight();
    EXPECT_GT(three, 2.5f * one);
    EXPECT_LT(three, 3.5f * one);
    text->SetText(
        "<color=\"yellow\">[<b>Guest42</b>] hi</color>\n<color=#C1FFB2FF>[<b>Bob</b>] yo</color>\n");
    // The closing line feed starts a last, empty line, as the chat transcript expects.
    EXPECT_NEAR(text->PreferredHeight(), PreferredOf("a\nb\nc", text), 1);
    text->wrap = false;
    text->SetText("Five stones in a row win the game, across, down or diagonally.");
    EXPECT_NEAR(text->PreferredHeight(), one, 1e-3);
    EXPECT_GT(text->PreferredWidth(), 600);
}

// Korean wraps between words, as its readers expect, not between any two syllables.
TEST(TextLayout, KoreanBreaksAtSpaces) {
    platform::TextLayoutRequest request;
    request.text = "서버 점검 중입니다 잠시 후 다시 시도해 주세요";
    request.face = platform::FontFace::KR;
    request.pixelSize = 30;
    request.maxWidth = 230;
    platform::TextLayout layout = platform::LayoutText(request);
    ASSERT_GT(layout.lines.size(), 1u);
    std::string rejoined;
    for (const platform::TextLine& line : layout.lines) {
        std::string text;
        for (const platform::TextPiece& piece : line.pieces) text += piece.text;
        while (!text.empty() && text.back() == ' ') text.pop_back();
        ASSERT_FALSE(text.empty());
        EXPECT_NE(text.front(), ' ') << text;
        rejoined += (rejoined.empty() ? "" : " ") + text;
    }
    EXPECT_EQ(rejoined, request.text) << "every line ends at a space";
}

}  // namespace
}  // namespace presentation_test
