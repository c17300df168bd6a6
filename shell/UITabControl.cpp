#include "shell/UITabControl.h"

#include "platform/ui/Image.h"

void UITabControl::Start() {
    for (unsigned int i = 0; i < tabs.size(); ++i) {
        SetTabOff(tabs[i]);
        tabs[i]->onClick.AddListener([this, i] { ShowTab(i); });
    }
    ShowTab(showTab);
}

void UITabControl::ShowTab(unsigned int tabIndex) {
    for (platform::Button* tab : tabs) SetTabOff(tab);
    for (platform::GameObject* content : contents)
        if (content) content->SetActive(false);
    showTab = tabIndex;
    if (tabIndex < tabs.size()) {
        SetTabOn(tabs[tabIndex]);
        if (tabIndex < contents.size() && contents[tabIndex]) contents[tabIndex]->SetActive(true);
    }
}

namespace {
platform::Graphic* TabGraphic(platform::Button* tab) {
    if (!tab) return nullptr;
    if (tab->targetGraphic) return tab->targetGraphic;
    return tab->GetComponent<platform::Image>();
}
}  // namespace

void UITabControl::SetTabOff(platform::Button* tab) {
    if (auto* g = TabGraphic(tab)) g->color = platform::Color(OFF_GREY, OFF_GREY, OFF_GREY, 1);
}

void UITabControl::SetTabOn(platform::Button* tab) {
    if (auto* g = TabGraphic(tab)) g->color = platform::Color::White();
}
