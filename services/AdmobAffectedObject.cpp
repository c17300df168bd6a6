#include "services/AdmobAffectedObject.h"

#include "platform/services/Application.h"
#include "services/AdManager.h"

void AdmobAffectedObject::Start() {
    Pexa::AdManager* ads = Pexa::AdManager::instance();
    rect = GetComponent<platform::RectTransform>();
    base = rect ? rect->GetAnchoredPosition().y : GetTransform()->localPosition.y;
    Apply();
    ads->Join(this);
    registered = true;
    resizeListener = platform::Screen::sizeChanged.AddListener([this](int, int) { Relayout(); });
}

void AdmobAffectedObject::Apply() {
    Pexa::AdManager* ads = Pexa::AdManager::instance();
    float ratio =
        static_cast<float>(platform::Screen::Height()) / static_cast<float>(platform::Screen::Width());
    if (designPadding < 0) designPadding = borderPadding;
    borderPadding = ratio <= WIDE_SCREEN_RATIO ? designPadding / 2 : designPadding;
    const float low = base + ads->GetBottomIndicatorHeight();
    top = low + ads->CalculateBannerHeight() + borderPadding;
    const bool moves = !onlyLandscape || platform::Screen::Height() < platform::Screen::Width();
    lastSet = raised && moves ? top : low;
    if (rect)
        rect->SetAnchoredPosition({rect->GetAnchoredPosition().x, lastSet});
    else
        GetTransform()->localPosition.y = lastSet;
}

// The scene's layout rules have run: a position they placed anew is the new base; one they
// left alone is still this component's.
void AdmobAffectedObject::Relayout() {
    float now = rect ? rect->GetAnchoredPosition().y : GetTransform()->localPosition.y;
    if (now != lastSet) base = now;
    Apply();
}

void AdmobAffectedObject::OnBannerShow() {
    raised = true;
    Apply();
}

void AdmobAffectedObject::OnBannerGone() {
    raised = false;
    Apply();
}

void AdmobAffectedObject::OnDestroy() {
    if (registered) Pexa::AdManager::Leave(this);
    registered = false;
    if (resizeListener) platform::Screen::sizeChanged.RemoveListener(resizeListener);
    resizeListener = 0;
}
