#include "shell/GestureGuideDialog.h"

#include "platform/scene/GameObject.h"

void GestureGuideDialog::OnOKButton() {
    GetGameObject()->SetActive(false);
}
