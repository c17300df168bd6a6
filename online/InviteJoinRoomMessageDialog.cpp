#include "online/InviteJoinRoomMessageDialog.h"

#include "online/InviteJoinRoomDialog.h"
#include "platform/scene/GameObject.h"

void InviteJoinRoomMessageDialog::OnOKButton() {
    GetGameObject()->SetActive(false);
    InviteJoinRoomDialog::RestoreBoard();
}
