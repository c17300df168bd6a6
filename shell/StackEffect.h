#pragma once
// A full-screen page of the menu's page stack: eases its left edge towards `left`.
#include "platform/scene/Component.h"
#include "platform/ui/RectTransform.h"

class StackEffect : public platform::Component {
public:
    float left = 0;  // where the page's left edge moves to, canvas units
    platform::RectTransform* rect = nullptr;

protected:
    void Start() override;
    void Update() override;
};
