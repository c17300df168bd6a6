#pragma once
// The one modal message box of a scene: a yes/no question or an OK notice. The answer goes
// to the callback; a second Show while open replaces texts and callback.
#include <functional>
#include <string>

#include "platform/scene/MonoSingleton.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

class MsgDialog : public platform::MonoSingleton<MsgDialog> {
public:
    using Callback = std::function<void(bool)>;

    platform::Text* title = nullptr;
    platform::Text* content = nullptr;
    platform::Button* yes = nullptr;
    platform::Button* no = nullptr;
    platform::Button* ok = nullptr;

    void Show(const std::string& msg, const std::string& title, Callback callback);
    void ShowMessageOnly(const std::string& msg, const std::string& title, Callback callback);
    void OnYes();
    void OnNo();
    void OnOK();

private:
    void Open(const std::string& msg, const std::string& titleText, Callback callback, bool question);
    void Answer(bool value);
    Callback _callback;
};
