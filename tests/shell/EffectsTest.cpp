// Loading text, tab bar and the pulsing label.
#include "platform/services/Settings.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "shell/LoadingEffect.h"
#include "shell/TextFlashEffect.h"
#include "shell/TextFocusEffect.h"
#include "shell/UITabControl.h"
#include "tests/shell/ShellFixture.h"

namespace {

using platform::GameObject;
using platform::Runtime;

class EffectsTest : public ShellTest {};

TEST_F(EffectsTest, LoadingTextCyclesAndRestartsFromTheFirstText) {
    auto* go = GameObject::Create("Loading");
    auto* text = go->AddComponent<platform::Text>();
    text->SetText("-");
    go->SetActive(false);
    auto* effect = go->AddComponent<LoadingEffect>();
    effect->text = text;

    go->SetActive(true);
    Runtime::RunSeconds(0.3);
    go->SetActive(false);  // within 0.4 s: nothing changes
    EXPECT_EQ(text->GetText(), "-");

    go->SetActive(true);
    std::vector<std::string> seen;
    for (int i = 0; i < 5; ++i) {
        Runtime::RunSeconds(LoadingEffect::STEP_SECONDS);
        seen.push_back(text->GetText());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Loading", "Loading.", "Loading..", "Loading...", "Loading"}));
}

// The loader's label: the word of the current language, its box as wide as the longest text.
TEST_F(EffectsTest, KeyedLoadingTextFollowsTheLanguageAndWidensItsBox) {
    platform::Settings::SetString("lang", "ru");
    auto* go = GameObject::Create("Loading");
    auto* rect = go->AddComponent<platform::RectTransform>();
    rect->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {40, 60}, {0, 0});
    auto* text = go->AddComponent<platform::Text>();
    go->SetActive(false);
    auto* effect = go->AddComponent<LoadingEffect>();
    effect->text = text;
    effect->key = "loading";

    go->SetActive(true);
    EXPECT_EQ(text->GetText(), "Загрузка");  // at once, not after the first step
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        Runtime::RunSeconds(LoadingEffect::STEP_SECONDS);
        seen.push_back(text->GetText());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Загрузка", "Загрузка.", "Загрузка..", "Загрузка..."}));
    EXPECT_GE(rect->GetSize().x + 0.5f, text->PreferredWidth());
}

TEST_F(EffectsTest, TabsShowOnePageAndAnIndexBeyondTheLastShowsNone) {
    auto* go = GameObject::Create("Tabs");
    auto* tabs = go->AddComponent<UITabControl>();
    for (int i = 0; i < 3; ++i) {
        auto* tab = GameObject::Create("Tab" + std::to_string(i), go->GetTransform());
        auto* image = tab->AddComponent<platform::Image>();
        auto* button = tab->AddComponent<platform::Button>();
        button->targetGraphic = image;
        tabs->tabs.push_back(button);
        tabs->contents.push_back(GameObject::Create("Page" + std::to_string(i), go->GetTransform()));
    }
    tabs->showTab = 1;
    Runtime::RunFrame();
    const platform::Color grey(UITabControl::OFF_GREY, UITabControl::OFF_GREY, UITabControl::OFF_GREY, 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tabs->contents[i]->ActiveSelf(), i == 1);
        EXPECT_EQ(tabs->tabs[i]->targetGraphic->color, i == 1 ? platform::Color::White() : grey);
    }
    tabs->tabs[2]->OnPointerClick();
    EXPECT_TRUE(tabs->contents[2]->ActiveSelf());
    EXPECT_FALSE(tabs->contents[1]->ActiveSelf());

    tabs->ShowTab(3);
    EXPECT_EQ(tabs->showTab, 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(tabs->contents[i]->ActiveSelf());
        EXPECT_EQ(tabs->tabs[i]->targetGraphic->color, grey);
    }
}

TEST_F(EffectsTest, FlashingLabelBlinksAndIsLeftDrawnWhenDisabled) {
    auto* go = GameObject::Create("Flash");
    auto* text = go->AddComponent<platform::Text>();
    auto* flash = go->AddComponent<TextFlashEffect>();
    EXPECT_EQ(flash->text, text);
    Runtime::RunSeconds(0.75);
    EXPECT_TRUE(text->visible);
    Runtime::RunSeconds(0.1);
    EXPECT_FALSE(text->visible);
    Runtime::RunSeconds(0.6);
    EXPECT_TRUE(text->visible);
    Runtime::RunSeconds(0.8);
    ASSERT_FALSE(text->visible);
    go->SetActive(false);
    EXPECT_FALSE(flash->run);
    EXPECT_TRUE(text->visible);
}

TEST_F(EffectsTest, FocusPulseTurnsEarlyAndALongFrameJumpsToTheTurningPoint) {
    auto* go = GameObject::Create("Pulse");
    auto* text = go->AddComponent<platform::Text>();
    auto* effect = go->AddComponent<TextFocusEffect>();
    effect->text = text;
    effect->len = 5;  // as after a frame longer than a second
    Runtime::RunFrame();
    EXPECT_FLOAT_EQ(text->color.a, 0.5f);
    EXPECT_EQ(effect->from, 0.5f);
    EXPECT_EQ(effect->target, 1);
    EXPECT_EQ(effect->len, 0);
    int frames = 0;
    while (effect->from == 0.5f && frames < 200) {
        Runtime::RunFrame();
        ++frames;
    }
    EXPECT_LT(frames, 60);  // turned at 0.99, a step before a full second at 60 frames/s
    EXPECT_GE(text->color.a, 0.99f);
}

}  // namespace
