// The options dialog: opening shows the stored values and stores nothing; each change is
// written at once and reaches what must react now.
#include "data/OptionsDialog.h"

#include "data/LanguageManager.h"
#include "platform/scene/GameObject.h"
#include "platform/text/TextLayout.h"
#include "scenes/ui/CommonDialogs.h"
#include "scenes/ui/Widgets.h"
#include "shell/MusicManager.h"
#include "tests/shell/ShellFixture.h"

namespace {

using platform::Settings;

class OptionsDialogTest : public ShellTest {
protected:
    OptionsDialog* Build() {
        platform::Canvas* canvas = ui::MakeCanvas("Canvas");
        return ui::BuildOptionsDialog(canvas->GetTransform());
    }
    void Open(OptionsDialog* dialog) {
        dialog->GetGameObject()->SetActive(true);
        platform::Runtime::RunFrame();
    }
    platform::Toggle* Language(OptionsDialog* d, const std::string& code) {
        for (auto* t : d->languages)
            if (t->GetGameObject()->GetName() == code) return t;
        return nullptr;
    }
};

TEST_F(OptionsDialogTest, OpeningShowsStoredValuesAndStoresNothing) {
    GameData& data = GameData::GetData();
    data.chessSkin = 1;
    data.music = false;
    data.blockedRule = false;
    data.whoMoveFirst = 1;
    data.boardSkin = 1;
    data.Save();
    Settings::SetString("lang", "ru");
    Settings::Save();
    const std::string stored = Settings::GetString("game_data");

    OptionsDialog* d = Build();
    Open(d);
    EXPECT_EQ(Settings::GetString("game_data"), stored);
    EXPECT_EQ(Settings::GetString("lang"), "ru");
    EXPECT_TRUE(d->westernSkin->IsOn());
    EXPECT_FALSE(d->defaultSkin->IsOn());
    EXPECT_FALSE(d->music->IsOn());
    EXPECT_TRUE(d->sound->IsOn());
    EXPECT_FALSE(d->blockedRule->IsOn());
    EXPECT_TRUE(d->ai->IsOn());
    EXPECT_FALSE(d->autoMove->IsOn() || d->me->IsOn());
    EXPECT_TRUE(d->boardSkin[1]->IsOn());
    EXPECT_TRUE(Language(d, "ru")->IsOn());
    EXPECT_EQ(d->meName->GetText(), LanguageManager::instance()->GetStringByKey("you"));
    EXPECT_TRUE(d->fbButton->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(d->linkedWithFB->GetGameObject()->ActiveSelf());
}

TEST_F(OptionsDialogTest, OpeningOnFirstRunLeavesLanguageUnset) {
    OptionsDialog* d = Build();
    Open(d);
    EXPECT_TRUE(Language(d, "en")->IsOn());
    EXPECT_FALSE(Settings::HasKey("lang"));
    EXPECT_FALSE(Settings::HasKey("game_data"));
}

TEST_F(OptionsDialogTest, ChangesAreStoredAtOnceAndSurviveRestart) {
    auto* musicObject = platform::GameObject::Create("Music");
    auto* music = musicObject->AddComponent<MusicManager>();
    music->bgMusic = musicObject->AddComponent<platform::AudioSource>();
    OptionsDialog* d = Build();
    Open(d);
    ASSERT_FLOAT_EQ(music->bgMusic->GetVolume(), MusicManager::MUSIC_VOLUME);

    d->me->OnPointerClick();
    d->music->OnPointerClick();
    d->westernSkin->OnPointerClick();
    d->boardSkin[1]->OnPointerClick();
    d->vibrate->OnPointerClick();
    EXPECT_FLOAT_EQ(music->bgMusic->GetVolume(), 0);

    Language(d, "vi")->OnPointerClick();
    platform::Text* title =
        d->GetTransform()->Find("Frame/Title")->GetGameObject()->GetComponent<platform::Text>();
    EXPECT_EQ(title->GetText(), LanguageManager::instance()->GetStringByKey("options"));
    EXPECT_EQ(title->GetText(), "Cài đặt");  // relabelled before the next frame
    EXPECT_EQ(d->meName->GetText(), "Bạn");

    Restart();
    GameData& data = GameData::GetData();
    EXPECT_EQ(data.whoMoveFirst, 2);
    EXPECT_FALSE(data.music);
    EXPECT_EQ(data.chessSkin, 1);
    EXPECT_EQ(data.boardSkin, 1);
    EXPECT_FALSE(data.vibrate);
    EXPECT_EQ(Settings::GetString("lang"), "vi");
}

TEST_F(OptionsDialogTest, FirstMoveToggleTurningOffStoresNothing) {
    OptionsDialog* d = Build();
    Open(d);
    d->OnAIMoveChanged(false);
    d->OnMeMoveChanged(false);
    EXPECT_FALSE(Settings::HasKey("game_data"));
}

TEST_F(OptionsDialogTest, OkClosesAfterATenthOfASecond) {
    OptionsDialog* d = Build();
    Open(d);
    d->OnOKButton();
    platform::Runtime::RunSeconds(0.05);
    EXPECT_TRUE(d->GetGameObject()->ActiveSelf());
    platform::Runtime::RunSeconds(0.1);
    EXPECT_FALSE(d->GetGameObject()->ActiveSelf());
}

TEST_F(OptionsDialogTest, EveryLanguageHasAChipAndKoreanLightsWhenStored) {
    Settings::SetString("lang", "kr");
    OptionsDialog* d = Build();
    Open(d);
    std::vector<std::string> codes;
    for (auto* t : d->languages) codes.push_back(t->GetGameObject()->GetName());
    EXPECT_EQ(codes, (std::vector<std::string>{"en", "vi", "cn", "tw", "jp", "kr", "ru"}));
    for (auto* t : d->languages)
        EXPECT_EQ(t->IsOn(), t == Language(d, "kr")) << t->GetGameObject()->GetName();

    Language(d, "ru")->OnPointerClick();
    EXPECT_EQ(Settings::GetString("lang"), "ru");
    Language(d, "kr")->OnPointerClick();
    EXPECT_EQ(Settings::GetString("lang"), "kr");
    EXPECT_EQ(d->meName->GetText(), "나");
}

// The chosen chip is the strong one: a filled teal chip with a light label, the others plain
// with a dark label, however the choice was made (a tap, or the stored value set silently).
TEST_F(OptionsDialogTest, ChosenChipIsFilledWithALightLabel) {
    OptionsDialog* d = Build();
    Open(d);
    auto label = [](platform::Toggle* t) {
        return t->GetTransform()->Find("Label")->GetGameObject()->GetComponent<platform::Text>();
    };
    auto check = [&](const char* when) {
        for (platform::Toggle* t : {d->defaultSkin, d->westernSkin}) {
            EXPECT_EQ(label(t)->color, t->IsOn() ? ui::colors::CREAM : ui::colors::INK)
                << when << " " << t->GetGameObject()->GetName();
            auto* fill = t->GetTransform()->Find("Check")->GetGameObject()->GetComponent<platform::Image>();
            EXPECT_EQ(fill->sprite->name, "chip_on") << when;
        }
    };
    check("opened");
    d->westernSkin->OnPointerClick();
    platform::Runtime::RunFrame();
    ASSERT_TRUE(d->westernSkin->IsOn());
    check("tapped");
    d->defaultSkin->SetIsOnWithoutNotify(true);
    platform::Runtime::RunFrame();
    ASSERT_FALSE(d->westernSkin->IsOn());
    check("set silently");
}

// Each chip lies inside the card, apart from the others, with its label on one line inside
// the chip, in both orientations and in the language with the longest first-move label.
TEST_F(OptionsDialogTest, LanguageAndFirstMoveChipsFitInPortraitAndLandscape) {
    for (auto [width, height] : {std::pair{750, 1334}, std::pair{1334, 750}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        Stop();
        Start(width, height);
        Settings::SetString("lang", "jp");
        OptionsDialog* d = Build();
        Open(d);
        platform::Rect card = d->GetTransform()
                                  ->Find("Frame")
                                  ->GetGameObject()
                                  ->GetComponent<platform::RectTransform>()
                                  ->ScreenRect();
        std::vector<platform::Toggle*> chips = d->languages;
        chips.insert(chips.end(), {d->autoMove, d->ai, d->me});
        std::vector<platform::Rect> placed;
        for (platform::Toggle* chip : chips) {
            SCOPED_TRACE(chip->GetGameObject()->GetName());
            platform::Rect r = chip->GetComponent<platform::RectTransform>()->ScreenRect();
            EXPECT_GE(r.x, card.x);
            EXPECT_LE(r.x + r.width, card.x + card.width);
            for (const platform::Rect& other : placed) {
                bool apart = r.x + r.width <= other.x + 0.5f || other.x + other.width <= r.x + 0.5f ||
                             r.y + r.height <= other.y + 0.5f || other.y + other.height <= r.y + 0.5f;
                EXPECT_TRUE(apart);
            }
            placed.push_back(r);
            auto* label =
                chip->GetTransform()->Find("Label")->GetGameObject()->GetComponent<platform::Text>();
            platform::Rect box = label->GetRect()->ScreenRect();
            const platform::TextLayout& layout = label->Layout(box.width / label->GetRect()->GetSize().x);
            EXPECT_EQ(layout.lines.size(), 1u);
            EXPECT_LE(layout.width, box.width + 0.5f) << label->GetText();
        }
    }
}

TEST_F(OptionsDialogTest, SignInButtonStaysUnusableAsTheLoginNeverAnswers) {
    OptionsDialog* d = Build();
    Open(d);
    d->fbButton->OnPointerClick();
    platform::Runtime::RunFrames(5);
    EXPECT_FALSE(d->fbButton->IsInteractable());
    d->GetGameObject()->SetActive(false);
    Open(d);  // shown again: usable again
    EXPECT_TRUE(d->fbButton->IsInteractable());
}

}  // namespace
