#include "shell/UIMenu.h"

#include <algorithm>

#include "board/BoardManager.h"
#include "data/OptionsDialog.h"
#include "platform/input/Input.h"
#include "platform/services/Application.h"
#include "platform/services/Settings.h"
#include "shell/RateDialog.h"
#include "shell/RecordsUI.h"
#include "shell/StackEffect.h"
#include "shell/ZervLoader.h"

namespace {
constexpr int KEY_ESCAPE = 27;  // SDLK_ESCAPE: the back key of desktops and Android

// The loader ignores a second request during a change of scene; the mode must not change
// either, or the scene being loaded would open in the second tap's mode.
void StartMatch(ChessMode mode) {
    if (ZervLoader* loader = ZervLoader::instance(); loader && loader->IsChangingScene()) return;
    BoardManager::chessMode = mode;
    ZervLoader::LoadScene(Scene::game);
}
}  // namespace

void UIMenu::Start() {
    stackUI.clear();
    if (MAIN) stackUI.push_back(MAIN);
    bool neverRating = platform::Settings::GetInt(RateDialog::NEVER_RATING_KEY, 0) != 0;
    bool isFirst = platform::Settings::GetInt("isFirst", 1) != 0;
    if (!neverRating && !isFirst && rateDialog) {
        rateDialog->callback = [] {};
        rateDialog->GetGameObject()->SetActive(true);
    }
    platform::Settings::SetInt("isFirst", 0);
    platform::Settings::Save();
}

void UIMenu::Update() {
    if (platform::Input::GetKeyDown(KEY_ESCAPE)) OnBackButton();
}

void UIMenu::OnSinglePlay() {
    StartMatch(ChessMode::SinglePlayer);
}

void UIMenu::On1vs1Play() {
    StartMatch(ChessMode::TwoPlayer);
}

void UIMenu::OnPlayOnline() {
    StartMatch(ChessMode::Online);
}

void UIMenu::OnLeaderboard() {
    if (rankingDialog) rankingDialog->SetActive(true);
}

void UIMenu::OnOptionButton() {
    if (optionDialog) optionDialog->GetGameObject()->SetActive(true);
}

void UIMenu::OnPolicyButton() {
    if (PolicyDialog) PolicyDialog->SetActive(true);
}

void UIMenu::OnAbout() {
    PushPage(about);
}

void UIMenu::OnRecords() {
    if (!records || stackUI.empty() || stackUI.back() == records) return;
    if (recordsUI) recordsUI->Refresh();
    PushPage(records);
}

void UIMenu::PushPage(StackEffect* page) {
    // A page already on the stack (a second tap while it slides in) stays where it is.
    if (!page || stackUI.empty() || std::find(stackUI.begin(), stackUI.end(), page) != stackUI.end()) return;
    StackEffect* top = stackUI.back();
    top->left -= PAGE_SHIFT;
    page->left -= PAGE_SHIFT;
    stackUI.push_back(page);
}

void UIMenu::OnBackButton() {
    if (stackUI.size() >= 2) {
        StackEffect* top = stackUI.back();
        stackUI.pop_back();
        top->left += PAGE_SHIFT;
        stackUI.back()->left += PAGE_SHIFT;
        return;
    }
    auto p = platform::Application::Platform();
    if (p == platform::RuntimePlatform::Android || p == platform::RuntimePlatform::IPhonePlayer)
        platform::Application::Quit();
}
