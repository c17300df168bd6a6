#include "board/UIMatchReviewBar.h"

#include <algorithm>

#include "board/BoardManager.h"
#include "board/ReviewController.h"
#include "data/LanguageManager.h"
#include "match/UIManager.h"
#include "platform/core/Time.h"
#include "platform/scene/GameObject.h"
#include "platform/services/Application.h"
#include "services/AdManager.h"
#include "shell/SceneNames.h"
#include "shell/ZervLoader.h"

namespace {
// The desktop build for macOS shows and hides the bar without the slide.
bool SlidesIn() {
    return platform::Application::Platform() != platform::RuntimePlatform::OSXPlayer;
}
std::string Localized(const char* key) {
    return LanguageManager::instance()->GetStringByKey(key);
}
}  // namespace

void UIMatchReviewBar::Start() {
    Pexa::AdManager* ads = Pexa::AdManager::instance();
    ads->AddListener(this);
    registered = true;
    if (ads->isBannerLoaded()) OnBannerShow();
}

void UIMatchReviewBar::OnDestroy() {
    if (registered) Pexa::AdManager::Leave(this);
}

void UIMatchReviewBar::OnBannerShow() {
    if (bannerAffected) return;
    bannerAffected = true;
    top = Pexa::AdManager::instance()->CalculateBannerHeight() + 45 + 50;
    // `bottom` stays: the bar's group rises with the banner, and a higher start would show the
    // hidden bar above the edge it slides out from. The board fits the band left above the bar.
    if (review) review->Refit();
}

void UIMatchReviewBar::Show() {
    StopAllCoroutines();  // a pending hide must not close the bar just shown
    if (SlidesIn()) {
        if (reviewText) reviewText->SetText(Localized("match_review"));
        willShow = true;
        if (rect) rect->SetAnchoredPosition({0, bottom});
    }
    GetGameObject()->SetActive(true);
    if (dialogAppear) dialogAppear->Play();
    if (review) review->Begin();
}

void UIMatchReviewBar::Update() {
    if (!SlidesIn() || !rect) return;
    float target = willShow && bottomBar ? bottomBar->GetAnchoredPosition().y + SHOWN_OFFSET : bottom;
    float t = std::clamp(platform::Time::deltaTime * SLIDE_RATE, 0.0f, 1.0f);
    float y = rect->GetAnchoredPosition().y;
    rect->SetAnchoredPosition({0, y + (target - y) * t});
}

void UIMatchReviewBar::Hide() {
    if (review) review->End();
    if (!SlidesIn()) {
        GetGameObject()->SetActive(false);
        return;
    }
    willShow = false;
    StartCoroutine(_DeactivateLater());
}

platform::Task UIMatchReviewBar::_DeactivateLater() {
    co_await platform::WaitForSeconds(HIDE_DELAY);
    GetGameObject()->SetActive(false);
}

void UIMatchReviewBar::OnPreviewMatch() {
    if (reviewText) reviewText->SetText(Localized("in_review"));
    if (BoardManager::instance) BoardManager::instance->ReviewMatch();
}

void UIMatchReviewBar::OnNextMatch() {
    // An opened match has no next game here: back to the menu it was opened from.
    if (BoardManager::chessMode == ChessMode::Review) {
        if (review) review->End();
        ZervLoader::LoadScene(Scene::menu);
        return;
    }
    if (review) review->End();
    UIManager::instance()->NewGame();
    Hide();
}
