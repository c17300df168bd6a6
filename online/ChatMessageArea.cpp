#include "online/ChatMessageArea.h"

#include "online/GomokuOnline.h"

void ChatMessageArea::OnEnable() {
    if (text) text->SetText(GomokuOnline::instance()->GetChatHistory());
    StartCoroutine(_FitLater());
}

platform::Task ChatMessageArea::_FitLater() {
    co_await platform::WaitForSeconds(RESIZE_DELAY);
    Fit();
}

void ChatMessageArea::Refresh() {
    if (text) text->SetText(GomokuOnline::instance()->GetChatHistory());
    Fit();
}

void ChatMessageArea::Fit() {
    if (!text || !rect) return;
    rect->SetSizeWithCurrentAnchors(true, text->PreferredHeight());
    if (scroll) scroll->SetVerticalNormalizedPosition(0);
}
