#include "online/BalloonMessage.h"

#include <algorithm>

#include "platform/scene/GameObject.h"
#include "platform/text/Utf8.h"

using platform::Task;
using platform::WaitForSeconds;

std::string EmojiTag(int emojiIndex) {
    return "<sprite=" + std::to_string(emojiIndex) + ">";
}

void BalloonMessage::ShowBalloon(bool shown) {
    if (balloon) balloon->GetGameObject()->SetActive(shown);
}

void BalloonMessage::SetBalloonAlpha(float a) {
    if (balloonImage) balloonImage->SetAlpha(a);
    if (text) text->SetAlpha(a < 0 ? 0 : a > 1 ? 1 : a);
}

void BalloonMessage::AddMessage(const std::string& msg) {
    if (messages.empty()) {
        ShowBalloon(true);
        SetBalloonAlpha(1);
    }
    std::string line = msg;
    if (platform::utf8::Utf16Length(line) > MAX_SHOWN_UNITS)
        line = std::string(platform::utf8::PrefixWithinUtf16(line, MAX_SHOWN_UNITS - 1)) + "…";
    messages.push_back(std::move(line));
    Render();
    StopAllCoroutines();
    SetBalloonAlpha(1);
    // The balloon may be inactive (hidden) when a line arrives: show it before the task
    // starts, a task cannot start on an inactive object.
    ShowBalloon(true);
    StartCoroutine(_WaitToDeleteMessage());
    if (emojiText) emojiText->GetGameObject()->SetActive(false);
    if (text) text->GetGameObject()->SetActive(true);
}

void BalloonMessage::Render() {
    if (!text) return;
    std::string shown;
    const size_t count = messages.size();
    for (size_t i = 0; i < count && i < SHOWN_LINES; ++i) {
        shown += messages[i];
        if (i < 2 && count >= 2) shown += "\n";
    }
    text->SetText(shown);
    FitToText();
}

void BalloonMessage::LaidOut() {
    baseHeight = -1;
    FitToText();
}

void BalloonMessage::FitToText() {
    auto* holder = GetComponent<platform::RectTransform>();
    if (!holder || !text) return;
    if (baseHeight < 0) baseHeight = holder->sizeDelta.y;
    // Capped, so it never reaches over the panels; the scene keeps that much room for it.
    float wanted = std::clamp(text->PreferredHeight() + textPadding, baseHeight, MAX_GROWTH * baseHeight);
    holder->SetSizeWithCurrentAnchors(true, wanted);
}

Task BalloonMessage::_WaitToDeleteMessage() {
    ShowBalloon(true);
    for (;;) {
        co_await WaitForSeconds(LINE_SECONDS);
        if (messages.size() <= 1) break;
        messages.pop_front();
        Render();
    }
    float a = balloonImage ? balloonImage->color.a : 1;
    while (a > 0) {
        a -= TEXT_FADE_STEP;
        SetBalloonAlpha(a);
        co_await WaitForSeconds(FADE_WAIT);
    }
    if (!messages.empty()) messages.pop_front();
    Render();
    ShowBalloon(false);
}

void BalloonMessage::AddEmoji(int emojiIndex) {
    ShowBalloon(true);
    if (auto* holder = GetComponent<platform::RectTransform>(); holder && baseHeight >= 0)
        holder->SetSizeWithCurrentAnchors(true, baseHeight);
    if (emojiText) emojiText->SetText(EmojiTag(emojiIndex));
    StopAllCoroutines();
    if (balloonImage) balloonImage->SetAlpha(0);
    if (text) text->GetGameObject()->SetActive(false);
    emojiAlpha = 0;
    if (emojiText) {
        emojiText->SetAlpha(0);
        emojiText->GetGameObject()->SetActive(true);
    }
    StartCoroutine(_WaitToHideEmoji());
}

Task BalloonMessage::_WaitToHideEmoji() {
    while (emojiAlpha < 1) {
        emojiAlpha += EMOJI_IN_STEP;
        if (emojiText) emojiText->SetAlpha(emojiAlpha > 1 ? 1 : emojiAlpha);
        co_await WaitForSeconds(FADE_WAIT);
    }
    co_await WaitForSeconds(EMOJI_HOLD_SECONDS);
    while (emojiAlpha > 0) {
        emojiAlpha -= EMOJI_OUT_STEP;
        if (emojiText) emojiText->SetAlpha(emojiAlpha < 0 ? 0 : emojiAlpha);
        co_await WaitForSeconds(FADE_WAIT);
    }
    ShowBalloon(false);
}

std::string BalloonMessage::Shown() const {
    if (!balloon || !balloon->GetGameObject()->ActiveInHierarchy()) return "";
    if (emojiText && emojiText->GetGameObject()->ActiveSelf()) return emojiText->GetText();
    return text ? text->GetText() : "";
}
