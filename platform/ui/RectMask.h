#pragma once
// Clips the drawing (and the touches) of its object's subtree to a rectangle: its own, or
// another's (`area`), so that a panel can slide out from behind an edge that is not a
// control's own.
#include "platform/ui/RectTransform.h"

namespace platform {

class RectMask : public Component {
public:
    RectTransform* area = nullptr;  // nullptr: this object's rectangle
};

}  // namespace platform
