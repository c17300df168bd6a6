#pragma once
// The settings panel, opened from the menu and from the game screen. Shows the stored
// settings as toggles each time it is enabled and writes every change back at once.
#include <vector>

#include "data/LanguageType.h"
#include "platform/scene/Component.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

class OptionsDialog : public platform::Component {
public:
    platform::Toggle* defaultSkin = nullptr;
    platform::Toggle* westernSkin = nullptr;
    platform::Toggle* music = nullptr;
    platform::Toggle* sound = nullptr;
    platform::Toggle* vibrate = nullptr;
    platform::Toggle* blockedRule = nullptr;
    platform::Toggle* autoMove = nullptr;  // "auto": who moves first is chosen per match
    platform::Toggle* ai = nullptr;
    platform::Toggle* me = nullptr;
    std::vector<platform::Toggle*> languages;  // object names are language codes
    platform::RawImage* meAvatar = nullptr;
    platform::Text* meName = nullptr;
    platform::Button* fbButton = nullptr;
    platform::Text* linkedWithFB = nullptr;
    std::vector<platform::Toggle*> boardSkin;  // in the order of the board's pictures

    void OnChessSkinChanged(bool value);
    void OnMusicChanged(bool value);
    void OnSoundChanged(bool value);
    void OnVibrateChanged(bool value);
    void OnBlockedRuleChanged(bool value);
    void OnAutoMoveChanged(bool value);
    void OnAIMoveChanged(bool value);
    void OnMeMoveChanged(bool value);
    void OnLangEnChanged(bool value);
    void OnLangViChanged(bool value);
    void OnLangCnChanged(bool value);
    void OnLangTwChanged(bool value);
    void OnLangJpChanged(bool value);
    void OnLangKrChanged(bool value);
    void OnLangRuChanged(bool value);
    void OnBoardSkin(int skin);
    void OnLoginFBButton();
    void OnOKButton();

protected:
    void OnEnable() override;

private:
    platform::Task _Close();
    void OnLanguagePicked(bool value, LanguageType type);
    void ShowSignedOut();
    void ShowSignedIn();
};
