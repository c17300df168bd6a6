#include "services/AdmobAffectedObject.h"

#include "platform/services/Application.h"
#include "services/AdManager.h"

void AdmobAffectedObject::Start() {
    Pexa::AdManager* ads = Pexa::AdManager::instance();
    rect = GetComponent<platform::RectTransform>();
    if (rect) {
        platform::Vector2 p = rect->GetAnchoredPosition();
        p.y += ads->GetBottomIndicatorHeight();
        rect->SetAnchoredPosition(p);
        float ratio =
            static_cast<float>(platform::Screen::Height()) / static_cast<float>(platform::Screen::Width());
        if (ratio <= WIDE_SCREEN_RATIO) borderPadding /= 2;
        top = p.y + ads->CalculateBannerHeight() + borderPadding;
    }
    ads->Join(this);
    registered = true;
}

void AdmobAffectedObject::OnBannerShow() {
    if (rect)
        rect->SetAnchoredPosition({rect->GetAnchoredPosition().x, top});
    else
        GetTransform()->localPosition.y = top;
}

void AdmobAffectedObject::OnDestroy() {
    if (registered) Pexa::AdManager::Leave(this);
    registered = false;
}
