#pragma once
// Lowers content under the screen's top edge by the top indicator's height (0 here).
#include "platform/scene/Component.h"
#include "platform/ui/RectTransform.h"

class IphoneXTopDetector : public platform::Component {
public:
    platform::RectTransform* Rect = nullptr;
    bool IsContent = false;

protected:
    void Start() override;
};
