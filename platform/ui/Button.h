#pragma once
#include "platform/core/Event.h"
#include "platform/ui/Selectable.h"

namespace platform {

// Raises onClick when a touch that began on it ends on it while it is interactable.
class Button : public Selectable {
public:
    Event<> onClick;
    void OnPointerClick() override;
};

}  // namespace platform
