#include "online/InviteJoinRoomDialog.h"

#include "board/BoardManager.h"
#include "data/LanguageManager.h"
#include "online/GomokuOnline.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/text/Utf8.h"
#include "shell/AudioManager.h"
#include "shell/SceneNames.h"

namespace {

bool InGameScene() {
    platform::LoadedScene* scene = platform::SceneManager::GetActiveScene();
    return scene && scene->GetName() == SceneName(Scene::game);
}

}  // namespace

std::string ShortDisplayName(const std::string& name, size_t maxCharacters) {
    std::string clean = platform::utf8::Sanitize(name);
    std::string out;
    size_t i = 0, count = 0;
    while (i < clean.size()) {
        char32_t c = platform::utf8::Next(clean, i);
        if (count == maxCharacters) {
            out += "…";
            break;
        }
        platform::utf8::Append(out, c < 0x20 || c == 0x7F ? U' ' : c);
        ++count;
    }
    return out;
}

std::string InviteJoinRoomDialog::Question(const std::string& inviterName) {
    LanguageManager* language = LanguageManager::instance();
    std::string name = ShortDisplayName(inviterName, MAX_NAME_CHARACTERS);
    if (name.find_first_not_of(' ') == std::string::npos) name = language->GetStringByKey("a_player");
    // Filled in here rather than through a "|" key: a name may contain "|" or braces.
    return LanguageManager::Format(language->GetStringByKey("who_invite_join_room"), {name});
}

void InviteJoinRoomDialog::HoldBoard() {
    if (!InGameScene() || !BoardManager::instance) return;
    savedPause = BoardManager::instance->isPause;
    BoardManager::instance->isPause = true;
}

void InviteJoinRoomDialog::RestoreBoard() {
    if (InGameScene() && BoardManager::instance) BoardManager::instance->isPause = savedPause;
}

bool InviteJoinRoomDialog::IsShown() const {
    return GetGameObject()->ActiveSelf();
}

void InviteJoinRoomDialog::Hide() {
    GetGameObject()->SetActive(false);
}

void InviteJoinRoomDialog::DeclineUnseen(size_t count) {
    if (count == 0 || !GomokuOnline::HasInstance()) return;
    for (size_t i = 0; i < count; ++i) GomokuOnline::instance()->SendAnswerJoiningRequest(false);
}

void InviteJoinRoomDialog::OnDestroy() {
    DeclineUnseen(inviteList.size() + (asking ? 1 : 0));
    inviteList.clear();
    asking = false;
}

void InviteJoinRoomDialog::Show(const std::string& inviterName) {
    if (IsSilenced()) {
        DeclineUnseen(1);
        return;
    }
    AudioManager::instance()->Play(AudioListing::New_Message);
    // Saved only when no question holds the board yet: saving again while one is open
    // would save "held" and leave the board held after the last answer.
    if (!IsShown()) HoldBoard();
    inviteList.push_back(inviterName);
    NextInviter();
}

void InviteJoinRoomDialog::NextInviter() {
    if (IsShown() || inviteList.empty()) return;
    if (message) message->SetText(Question(inviteList.front()));
    GetGameObject()->SetActive(true);
    SetButtonInteractable(true);
    asking = true;
    inviteList.erase(inviteList.begin());
}

void InviteJoinRoomDialog::SetButtonInteractable(bool isOn) {
    if (yes) yes->SetInteractable(isOn);
    if (no) no->SetInteractable(isOn);
}

void InviteJoinRoomDialog::OnYes() {
    SetButtonInteractable(false);
    asking = false;
    GomokuOnline::instance()->SendAnswerJoiningRequest(true);
}

void InviteJoinRoomDialog::OnNo() {
    SetButtonInteractable(false);
    asking = false;
    GomokuOnline::instance()->SendAnswerJoiningRequest(false);
    Hide();
    if (IsSilenced()) {
        // Never to be asked now: answered here rather than left waiting at the server.
        DeclineUnseen(inviteList.size());
        inviteList.clear();
    } else {
        NextInviter();
    }
    if (!IsShown()) RestoreBoard();
}
