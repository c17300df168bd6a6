#pragma once
// The yes/no question "X invites you to a game. Join?", in the menu and in the game scene.
// Invitations that arrive while one is asked queue up and are asked one per decline; the
// dontShow toggle silences further invitations while the scene lasts. In the game scene the
// question holds the board (isPause) and an answer restores what it was before.
// Lives on the dialog's root object, which is active exactly while the dialog is shown.
//
// The server pairs each answer with the oldest invitation it sent us, so every invitation
// gets an answer: those that arrive while silenced, those still queued when the player
// silences them, and those the scene's end drops are declined without a word.
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

// A player's name as the online screens show it: valid UTF-8, line breaks and other control
// characters as spaces, at most maxCharacters characters (longer names end in "…").
std::string ShortDisplayName(const std::string& name, size_t maxCharacters);

class InviteJoinRoomDialog : public platform::Component {
public:
    // Longer inviter names are cut (with an ellipsis) so the question keeps its shape.
    static constexpr size_t MAX_NAME_CHARACTERS = 24;

    std::vector<std::string> inviteList;  // inviters not yet asked, oldest first
    platform::Text* message = nullptr;
    platform::Toggle* dontShow = nullptr;
    platform::Button* yes = nullptr;
    platform::Button* no = nullptr;

    void Show(const std::string& inviterName);
    void NextInviter();
    void SetButtonInteractable(bool isOn);
    void OnYes();
    void OnNo();
    bool IsSilenced() const { return dontShow && dontShow->IsOn(); }

    bool IsShown() const;
    void Hide();
    // The question for one inviter, as shown (name cut and never read as rich text).
    static std::string Question(const std::string& inviterName);

    // The board's hold flag in the game scene, shared with the room-gone notice: the latest
    // Show saves it and holds the board, an answer puts the saved value back.
    static void HoldBoard();
    static void RestoreBoard();

protected:
    void OnDestroy() override;

private:
    static void DeclineUnseen(size_t count);

    bool asking = false;  // a question is shown and not answered yet
    static inline bool savedPause = false;
};
