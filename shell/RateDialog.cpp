#include "shell/RateDialog.h"

#include "data/AppConfig.h"
#include "platform/scene/GameObject.h"
#include "platform/services/Settings.h"
#include "shell/AboutUI.h"

void RateDialog::OnYes() {
    if (callback) callback();
    AboutUI::OpenForCurrentPlatform(AppConfig::Get().rateLink);
    Close(true);
}

void RateDialog::OnNo() {
    if (callback) callback();
    Close(false);
}

void RateDialog::OnNever() {
    if (callback) callback();
    Close(true);
}

void RateDialog::Close(bool never) {
    if (never) {
        platform::Settings::SetInt(NEVER_RATING_KEY, 1);
        platform::Settings::Save();
    }
    GetGameObject()->SetActive(false);
}
