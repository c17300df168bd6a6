#include "shell/TextFlashEffect.h"

void TextFlashEffect::OnEnable() {
    text = GetComponent<platform::Text>();
    run = true;
    StartCoroutine(_Flash());
}

void TextFlashEffect::OnDisable() {
    run = false;
    // Left drawn, so that a label disabled mid-blink does not stay hidden.
    if (text) text->visible = true;
}

platform::Task TextFlashEffect::_Flash() {
    while (run) {
        co_await platform::WaitForSeconds(SHOWN_SECONDS);
        if (text) text->visible = false;
        co_await platform::WaitForSeconds(HIDDEN_SECONDS);
        if (text) text->visible = true;
    }
}
