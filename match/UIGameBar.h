#pragma once
// The HUD's bottom bar: shows the online-only buttons in online rooms and hides them offline.
#include "platform/ui/Button.h"

class UIGameBar : public platform::Component {
public:
    platform::Button* undoButton = nullptr;
    platform::Button* restartButton = nullptr;
    platform::Button* searchOpponentButton = nullptr;
    platform::Button* requestDrawButton = nullptr;
    platform::Button* requestLoseButton = nullptr;
    platform::Button* chatButton = nullptr;
    platform::Button* emojiButton = nullptr;

protected:
    void Start() override;
};
