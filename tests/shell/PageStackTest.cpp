// The menu's page stack and the rating prompt at start.
#include "shell/RateDialog.h"
#include "shell/StackEffect.h"
#include "shell/UIMenu.h"
#include "tests/shell/ShellFixture.h"

namespace {

using platform::GameObject;
using platform::Runtime;
using platform::Settings;

class PageStackTest : public ShellTest {
protected:
    StackEffect* Page(const char* name, float left) {
        auto* go = GameObject::Create(name);
        auto* rect = go->AddComponent<platform::RectTransform>();
        rect->SetAnchoredPosition({left, 0});
        auto* page = go->AddComponent<StackEffect>();
        page->left = left;
        return page;
    }
    UIMenu* Menu(bool withRateDialog) {
        auto* go = GameObject::Create("Menu");
        auto* menu = go->AddComponent<UIMenu>();
        menu->MAIN = Page("Main", 0);
        menu->about = Page("About", UIMenu::PAGE_SHIFT);
        if (withRateDialog) {
            auto* rate = GameObject::Create("Rate");
            menu->rateDialog = rate->AddComponent<RateDialog>();
            rate->SetActive(false);
        }
        Runtime::RunFrame();
        return menu;
    }
    float X(StackEffect* page) { return page->rect->GetOffsetMin().x; }
};

TEST_F(PageStackTest, AboutAndBackReturnWithoutDrift) {
    UIMenu* menu = Menu(false);
    for (int round = 0; round < 3; ++round) {
        menu->OnAbout();
        EXPECT_EQ(menu->stackUI.size(), 2u);
        Runtime::RunSeconds(2);
        EXPECT_NEAR(X(menu->MAIN), -UIMenu::PAGE_SHIFT, 0.5f);
        EXPECT_NEAR(X(menu->about), 0, 0.5f);
        menu->OnBackButton();
        EXPECT_EQ(menu->stackUI.size(), 1u);
        Runtime::RunSeconds(2);
        EXPECT_EQ(menu->MAIN->left, 0);
        EXPECT_EQ(menu->about->left, UIMenu::PAGE_SHIFT);
        EXPECT_NEAR(X(menu->MAIN), 0, 0.5f);
        EXPECT_NEAR(X(menu->about), UIMenu::PAGE_SHIFT, 0.5f);
    }
}

TEST_F(PageStackTest, SlidingEasesWithoutOvershoot) {
    UIMenu* menu = Menu(false);
    menu->OnAbout();
    float previous = X(menu->about);
    for (int i = 0; i < 60; ++i) {
        Runtime::RunFrame();
        float x = X(menu->about);
        EXPECT_LE(x, previous);
        EXPECT_GE(x, 0);
        previous = x;
    }
}

TEST_F(PageStackTest, BackOnTheMainPageOfADesktopDoesNothing) {
    UIMenu* menu = Menu(false);
    menu->OnBackButton();
    Runtime::RunFrame();
    EXPECT_FALSE(platform::Application::IsQuitting());
    EXPECT_EQ(menu->stackUI.size(), 1u);
}

TEST_F(PageStackTest, RatingPromptFromTheSecondStartUntilNeverRating) {
    UIMenu* menu = Menu(true);
    EXPECT_FALSE(menu->rateDialog->GetGameObject()->ActiveSelf());  // first start after installation
    EXPECT_EQ(Settings::GetInt("isFirst", 1), 0);

    Restart();
    menu = Menu(true);
    EXPECT_TRUE(menu->rateDialog->GetGameObject()->ActiveSelf());
    menu->rateDialog->OnNever();

    Restart();
    menu = Menu(true);
    EXPECT_FALSE(menu->rateDialog->GetGameObject()->ActiveSelf());
}

}  // namespace
