#pragma once
// A tab bar that shows one content page at a time.
#include <vector>

#include "platform/scene/Component.h"
#include "platform/ui/Button.h"

class UITabControl : public platform::Component {
public:
    static constexpr float OFF_GREY = 189.0f / 255.0f;

    std::vector<platform::Button*> tabs;
    std::vector<platform::GameObject*> contents;  // one per tab, same order
    unsigned int showTab = 0;

    // An index beyond the last tab leaves every tab grey and every page hidden.
    void ShowTab(unsigned int tabIndex);
    static void SetTabOff(platform::Button* tab);
    static void SetTabOn(platform::Button* tab);

protected:
    void Start() override;
};
