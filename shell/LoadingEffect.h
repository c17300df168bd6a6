#pragma once
// An animated "Loading..." label: the next of four texts every 0.4 seconds while enabled.
#include <array>
#include <string>

#include "platform/scene/Component.h"
#include "platform/ui/Text.h"

class LoadingEffect : public platform::Component {
public:
    static constexpr float STEP_SECONDS = 0.4f;

    platform::Text* text = nullptr;
    const std::array<std::string, 4> state{"Loading", "Loading.", "Loading..", "Loading..."};
    int ind = 0;

    void StopEffect();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    platform::Task _Animate();
};
