#pragma once
// The notice that an accepted room is no longer available; its OK button closes it and,
// in the game scene, gives the board back the hold flag saved by the invitation.
#include "platform/scene/Component.h"

class InviteJoinRoomMessageDialog : public platform::Component {
public:
    void OnOKButton();
};
