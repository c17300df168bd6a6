#include "platform/ui/Button.h"

namespace platform {

void Button::OnPointerClick() {
    if (!IsInteractable() || !IsActiveAndEnabled()) return;
    onClick.Invoke();
}

}  // namespace platform
