#include "services/AdmobAffectedContent.h"

#include "services/AdManager.h"

void AdmobAffectedContent::Start() {
    Pexa::AdManager* ads = Pexa::AdManager::instance();
    rect = GetComponent<platform::RectTransform>();
    if (rect) {
        platform::Vector2 low = rect->GetOffsetMin();
        low.y += ads->GetBottomIndicatorHeight();
        rect->SetOffsetMin(low);
        top = low.y + ads->CalculateBannerHeight() + borderPadding;
    }
    ads->Join(this);
    registered = true;
}

void AdmobAffectedContent::OnBannerShow() {
    if (rect)
        rect->SetOffsetMin({rect->GetOffsetMin().x, top});
    else
        GetTransform()->localPosition.y = top;
}

void AdmobAffectedContent::OnDestroy() {
    if (registered) Pexa::AdManager::Leave(this);
    registered = false;
}
