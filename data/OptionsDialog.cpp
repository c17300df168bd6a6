#include "data/OptionsDialog.h"

#include <algorithm>
#include <cctype>

#include "board/BoardManager.h"
#include "data/GameData.h"
#include "data/LanguageManager.h"
#include "online/GomokuOnline.h"
#include "platform/scene/SceneManager.h"
#include "services/FBManager.h"
#include "shell/AudioManager.h"
#include "shell/MusicManager.h"

namespace {

constexpr float CLOSE_DELAY = 0.1f;

bool InGameScene() {
    platform::LoadedScene* scene = platform::SceneManager::GetActiveScene();
    return scene && scene->GetName() == "game";
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

void TurnOn(platform::Toggle* toggle) {
    if (toggle) toggle->SetIsOn(true);
}

void SetToggle(platform::Toggle* toggle, bool value) {
    if (toggle) toggle->SetIsOn(value);
}

// Returns whether the language changed.
bool ChangeLanguage(bool value, LanguageType type) {
    if (!value) return false;
    LanguageManager* manager = LanguageManager::instance();
    // The dialog's own set-up turns on the toggle of the language already in use: nothing to
    // reload then, and "lang" stays as it is (unset on a first run).
    std::string code = LanguageCode(type);
    manager->EnsureLoaded();
    if (manager->LoadedLanguage() == code && LanguageManager::CurrentLanguageCode() == code) return false;
    manager->OnLanguageChanged(type);
    return true;
}

// Writes a setting and saves, unless it already holds the value: the dialog's own set-up
// turns toggles on, and opening must leave the store as it was (even on a first run).
template <class T>
void Store(T& field, T value) {
    if (field == value) return;
    field = value;
    GameData::GetData().Save();
}

}  // namespace

void OptionsDialog::OnEnable() {
    GameData& data = GameData::GetData();
    TurnOn(data.chessSkin != 0 ? westernSkin : defaultSkin);
    SetToggle(music, data.music);
    SetToggle(sound, data.sound);
    SetToggle(vibrate, data.vibrate);
    SetToggle(blockedRule, data.blockedRule);
    TurnOn(data.whoMoveFirst == 2 ? me : data.whoMoveFirst == 1 ? ai : autoMove);

    std::string lang = Lower(LanguageManager::CurrentLanguageCode());
    for (platform::Toggle* toggle : languages)
        if (toggle && Lower(toggle->GetGameObject()->GetName()) == lang) toggle->SetIsOn(true);

    if (FBManager::instance()->GetUserName().empty())
        ShowSignedOut();
    else
        ShowSignedIn();

    if (!boardSkin.empty())
        TurnOn(boardSkin[std::clamp(data.boardSkin, 0, static_cast<int>(boardSkin.size()) - 1)]);
}

void OptionsDialog::ShowSignedOut() {
    if (fbButton) {
        fbButton->GetGameObject()->SetActive(true);
        fbButton->SetInteractable(true);
    }
    if (linkedWithFB) linkedWithFB->GetGameObject()->SetActive(false);
    const OnlinePlayer& player = GomokuOnline::Me;
    if (meName)
        meName->SetText(!player.Name.empty() ? player.Name
                                             : LanguageManager::instance()->GetStringByKey("you"));
    if (player.FbId > 0 && meAvatar) {
        platform::WeakRef<platform::RawImage> avatar(meAvatar);
        FBManager::instance()->LoadAvatarUser(std::to_string(player.FbId),
                                              [avatar](platform::TexturePtr picture) {
                                                  if (auto* image = avatar.Get(); image && picture)
                                                      image->texture = picture;
                                              });
    }
}

void OptionsDialog::ShowSignedIn() {
    FBManager* fb = FBManager::instance();
    if (fbButton) fbButton->GetGameObject()->SetActive(false);
    if (linkedWithFB) linkedWithFB->GetGameObject()->SetActive(true);
    if (meName) meName->SetText(fb->GetUserName());
    if (meAvatar) {
        platform::WeakRef<platform::RawImage> avatar(meAvatar);
        fb->LoadAvatarUser("", [avatar](platform::TexturePtr picture) {
            if (auto* image = avatar.Get(); image && picture) image->texture = picture;
        });
    }
}

void OptionsDialog::OnChessSkinChanged(bool value) {
    GameData& data = GameData::GetData();
    Store(data.chessSkin, value ? 0 : 1);
    if (BoardManager::instance) BoardManager::instance->OnChessSkinChange(data.chessSkin);
}

void OptionsDialog::OnMusicChanged(bool value) {
    Store(GameData::GetData().music, value);
    if (MusicManager* player = MusicManager::instance()) player->Turn(value);
}

void OptionsDialog::OnSoundChanged(bool value) {
    Store(GameData::GetData().sound, value);
    AudioManager::instance()->OnTurnAudio(value);
}

void OptionsDialog::OnVibrateChanged(bool value) {
    Store(GameData::GetData().vibrate, value);
}

void OptionsDialog::OnBlockedRuleChanged(bool value) {
    Store(GameData::GetData().blockedRule, value);
}

void OptionsDialog::OnAutoMoveChanged(bool value) {
    if (!value) return;
    Store(GameData::GetData().whoMoveFirst, 0);
}

void OptionsDialog::OnAIMoveChanged(bool value) {
    if (!value) return;
    Store(GameData::GetData().whoMoveFirst, 1);
}

void OptionsDialog::OnMeMoveChanged(bool value) {
    if (!value) return;
    Store(GameData::GetData().whoMoveFirst, 2);
}

void OptionsDialog::OnLangEnChanged(bool value) {
    OnLanguagePicked(value, LanguageType::en);
}
void OptionsDialog::OnLangViChanged(bool value) {
    OnLanguagePicked(value, LanguageType::vi);
}
void OptionsDialog::OnLangCnChanged(bool value) {
    OnLanguagePicked(value, LanguageType::cn);
}
void OptionsDialog::OnLangTwChanged(bool value) {
    OnLanguagePicked(value, LanguageType::tw);
}
void OptionsDialog::OnLangJpChanged(bool value) {
    OnLanguagePicked(value, LanguageType::jp);
}
void OptionsDialog::OnLangKrChanged(bool value) {
    OnLanguagePicked(value, LanguageType::kr);
}
void OptionsDialog::OnLangRuChanged(bool value) {
    OnLanguagePicked(value, LanguageType::ru);
}

void OptionsDialog::OnLanguagePicked(bool value, LanguageType type) {
    if (!ChangeLanguage(value, type)) return;
    // The name line is a looked-up text ("you"): look it up again in the new language.
    if (FBManager::instance()->GetUserName().empty())
        ShowSignedOut();
    else
        ShowSignedIn();
}

void OptionsDialog::OnBoardSkin(int skin) {
    Store(GameData::GetData().boardSkin, skin);
    if (InGameScene() && BoardManager::instance) BoardManager::instance->UpdateBoardSkin();
}

void OptionsDialog::OnLoginFBButton() {
    if (fbButton) fbButton->SetInteractable(false);
    platform::WeakRef<OptionsDialog> self(this);
    FBManager::instance()->Login([self](bool success) {
        OptionsDialog* dialog = self.Get();
        if (!dialog) return;
        if (success)
            dialog->ShowSignedIn();
        else if (dialog->fbButton)
            dialog->fbButton->SetInteractable(true);
    });
}

void OptionsDialog::OnOKButton() {
    StartCoroutine(_Close());
}

platform::Task OptionsDialog::_Close() {
    co_await platform::WaitForSeconds(CLOSE_DELAY);
    // The match goes on first: deactivating the object ends this task.
    if (InGameScene() && BoardManager::instance) BoardManager::instance->isPause = false;
    GetGameObject()->SetActive(false);
}
