#include "shell/MsgText.h"

#include <algorithm>
#include <cctype>

namespace {
constexpr float FRAME_WAIT = 0.001f;

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}
}  // namespace

void MsgText::Start() {
    // A toast shown before this first frame (by another component's start) stays up.
    if (fade == 0) GetGameObject()->SetActive(false);
}

void MsgText::Show(const std::string& msg, float waitingSecond) {
    StopCoroutine(fade);
    GetGameObject()->SetActive(true);
    if (text) text->SetText(Trim(msg));
    SetAlpha(1);
    fade = StartCoroutine(_Fade(waitingSecond));
}

void MsgText::SetAlpha(float alpha) {
    if (text) text->SetAlpha(alpha);
    if (background) background->SetAlpha(alpha);
}

platform::Task MsgText::_Fade(float waitingSecond) {
    co_await platform::WaitForSeconds(waitingSecond);
    SetAlpha(1);
    // Counted steps: 25 of 0.04 reach 0 exactly, where summing floats might need a 26th.
    for (int step = 1;; ++step) {
        co_await platform::WaitForSeconds(FRAME_WAIT);
        float alpha = std::max(0.0f, 1 - step * FADE_STEP);
        if (alpha < 1e-4f) alpha = 0;
        SetAlpha(alpha);
        if (alpha <= 0) break;
    }
    fade = 0;
    GetGameObject()->SetActive(false);
}
