#include "shell/PolicyDialog.h"

#include "platform/scene/GameObject.h"

void PolicyDialog::Start() {
    if (AndroidPolicy) AndroidPolicy->GetGameObject()->SetActive(false);
    if (iOSPolicy) iOSPolicy->GetGameObject()->SetActive(false);
    if (AndroidPolicy) AndroidPolicy->GetGameObject()->SetActive(true);
}

void PolicyDialog::OnExitButton() {
    GetGameObject()->SetActive(false);
}
