#include "services/IphoneXTopDetector.h"

#include "services/AdManager.h"

void IphoneXTopDetector::Start() {
    if (!Rect) return;
    float drop = Pexa::AdManager::instance()->GetTopIndicatorHeight();
    if (IsContent) {
        platform::Vector2 high = Rect->GetOffsetMax();
        Rect->SetOffsetMax({high.x, high.y - drop});
    } else {
        platform::Vector2 p = Rect->GetAnchoredPosition();
        Rect->SetAnchoredPosition({p.x, p.y - drop});
    }
}
