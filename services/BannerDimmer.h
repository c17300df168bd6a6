#pragma once
// On a modal dialog's layer: while the dialog is open the advert banner is dimmed with the
// screen above it.
#include "platform/scene/Component.h"

class BannerDimmer : public platform::Component {
protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool dimming = false;
};
