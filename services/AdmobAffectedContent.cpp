#include "services/AdmobAffectedContent.h"

#include "platform/services/Application.h"
#include "services/AdManager.h"

void AdmobAffectedContent::Start() {
    Pexa::AdManager* ads = Pexa::AdManager::instance();
    rect = GetComponent<platform::RectTransform>();
    base = rect ? rect->GetOffsetMin().y : GetTransform()->localPosition.y;
    Apply();
    ads->Join(this);
    registered = true;
    resizeListener = platform::Screen::sizeChanged.AddListener([this](int, int) { Relayout(); });
}

void AdmobAffectedContent::Apply() {
    Pexa::AdManager* ads = Pexa::AdManager::instance();
    const float low = base + ads->GetBottomIndicatorHeight();
    top = low + ads->CalculateBannerHeight() + borderPadding;
    lastSet = raised ? top : low;
    if (rect)
        rect->SetOffsetMin({rect->GetOffsetMin().x, lastSet});
    else
        GetTransform()->localPosition.y = lastSet;
}

// The scene's layout rules have run: an edge they placed anew is the new base; one they left
// alone is still this component's.
void AdmobAffectedContent::Relayout() {
    float now = rect ? rect->GetOffsetMin().y : GetTransform()->localPosition.y;
    if (now != lastSet) base = now;
    Apply();
}

void AdmobAffectedContent::OnBannerShow() {
    raised = true;
    Apply();
}

void AdmobAffectedContent::OnBannerGone() {
    raised = false;
    Apply();
}

void AdmobAffectedContent::OnDestroy() {
    if (registered) Pexa::AdManager::Leave(this);
    registered = false;
    if (resizeListener) platform::Screen::sizeChanged.RemoveListener(resizeListener);
    resizeListener = 0;
}
