#include "match/SelectOpponentDialog.h"

#include "data/LanguageManager.h"
#include "platform/scene/GameObject.h"
#include "shell/AudioManager.h"
#include "shell/MsgText.h"

void SelectOpponentDialog::Show(std::function<void(const OfflineModeOpponent&)> onChosen) {
    callback = std::move(onChosen);
    GetGameObject()->SetActive(true);
}

OfflineModeOpponent SelectOpponentDialog::OpponentAt(int slot) const {
    OfflineModeOpponent data;
    data.Engine = ENGINE_KIND;
    data.AILevel = LEVELS[slot];
    if (name[slot]) data.Name = name[slot]->GetText();
    if (avatar[slot]) data.avatar = avatar[slot]->texture;
    return data;
}

void SelectOpponentDialog::HideDialog(const OfflineModeOpponent& data) {
    GetGameObject()->SetActive(false);
    if (callback) callback(data);
    AudioManager::instance()->Play(AudioListing::Battle_Start);
    MsgText::instance()->Show(LanguageManager::instance()->GetStringByKey("fighting"),
                              FIGHTING_TOAST_SECONDS);
}

int SelectOpponentDialog::GetAIIndex(int aiLevel) {
    for (int slot = 0; slot < OPPONENT_COUNT; ++slot)
        if (LEVELS[slot] == aiLevel) return slot;
    return 0;
}
