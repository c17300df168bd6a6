#pragma once
// The one-time guide to the board gestures; its content is scene art.
#include "platform/scene/Component.h"

class GestureGuideDialog : public platform::Component {
public:
    void OnOKButton();
};
