#pragma once
// A speech balloon over one player's avatar in the online room: the newest text lines for a
// few seconds each (at most three at a time), or one emoji that fades in and out.
#include <deque>
#include <string>

#include "platform/scene/Component.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class BalloonMessage : public platform::Component {
public:
    static constexpr int SHOWN_LINES = 3;
    static constexpr float LINE_SECONDS = 3;
    static constexpr float FADE_WAIT = 0.05f;
    static constexpr float TEXT_FADE_STEP = 0.05f;
    static constexpr float EMOJI_IN_STEP = 0.2f;
    static constexpr float EMOJI_OUT_STEP = 0.05f;
    static constexpr float EMOJI_HOLD_SECONDS = 3;
    // A line longer than this (UTF-16 units) is shown cut, with an ellipsis: the balloon is
    // sized for chat lines (the send side keeps them to 100); the transcript keeps it whole.
    static constexpr size_t MAX_SHOWN_UNITS = 120;
    // The balloon grows with its lines up to this many times its laid-out height.
    static constexpr float MAX_GROWTH = 1.5f;

    platform::Text* text = nullptr;       // plain text: what a player typed shows as typed
    platform::Text* emojiText = nullptr;  // rich text with the emoji sprite set
    platform::RectTransform* balloon = nullptr;
    platform::Image* balloonImage = nullptr;
    std::deque<std::string> messages;
    // The balloon grows from its laid-out height to fit the shown lines (its pivot edge stays
    // put): text height plus this padding.
    float textPadding = 0;

    void AddMessage(const std::string& msg);
    void AddEmoji(int emojiIndex);
    void Render();
    // The press handler the scene may bind (the game scene does not).
    void OnPress() { AddMessage("wow"); }
    // What the balloon shows now: its text, "<sprite=N>" or "" when hidden (tests, scripts).
    std::string Shown() const;
    // The scene sized the holder again (a resize): the balloon grows from its new height.
    void LaidOut();

private:
    platform::Task _WaitToDeleteMessage();
    platform::Task _WaitToHideEmoji();
    void SetBalloonAlpha(float a);
    void ShowBalloon(bool shown);
    void FitToText();
    float emojiAlpha = 0;
    float baseHeight = -1;
};

// "<sprite=N>": how an emoji is written in rich text.
std::string EmojiTag(int emojiIndex);
