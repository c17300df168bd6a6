#pragma once
// The chat transcript inside the chat panel's scroll view: the facade's whole chat history as
// rich text, in a rectangle whose height follows the text so that the view can scroll it.
#include "platform/scene/Component.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

class ChatMessageArea : public platform::Component {
public:
    static constexpr float RESIZE_DELAY = 0.1f;

    platform::Text* text = nullptr;
    platform::RectTransform* rect = nullptr;
    platform::ScrollRect* scroll = nullptr;  // when set, a refresh shows the newest line

    void Refresh();

protected:
    void OnEnable() override;

private:
    platform::Task _FitLater();
    void Fit();
};
