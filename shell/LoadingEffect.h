#pragma once
// An animated "Loading..." label: the next of four texts every 0.4 seconds while enabled.
// With a key, the texts follow the current language: the key's text without its closing
// ellipsis, then with one, two and three full stops.
#include <array>
#include <string>

#include "platform/scene/Component.h"
#include "platform/ui/Text.h"

class LoadingEffect : public platform::Component {
public:
    static constexpr float STEP_SECONDS = 0.4f;

    platform::Text* text = nullptr;
    std::array<std::string, 4> state{"Loading", "Loading.", "Loading..", "Loading..."};
    int ind = 0;
    // Language key of the word. When set, each enabling rebuilds `state`, shows its first
    // text at once and widens the label's rectangle to the longest, so the word stays put
    // while the dots grow.
    std::string key;

    void StopEffect();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    platform::Task _Animate();
    void FollowLanguage();
};
