#pragma once
// A short toast: shows a line, waits, then fades out over 25 frames.
#include <string>

#include "platform/scene/MonoSingleton.h"
#include "platform/ui/Text.h"

class MsgText : public platform::MonoSingleton<MsgText> {
public:
    static constexpr float FADE_STEP = 0.04f;

    platform::Text* text = nullptr;
    // Background drawn behind the text; fades with it. Optional.
    platform::Graphic* background = nullptr;

    // Restarts any toast still showing: new text, full opacity, full waiting time.
    void Show(const std::string& msg, float waitingSecond);

protected:
    void Start() override;

private:
    platform::Task _Fade(float waitingSecond);
    void SetAlpha(float alpha);
    platform::TaskHandle fade = 0;
};
