#pragma once
// Internal: draws one collected canvas (images, raw images, labels, the focused field's
// caret) onto a draw target.
#include "platform/render/internal/Draw.h"
#include "platform/ui/internal/UiTree.h"

namespace platform {

// Sets every graphic's stateTint from the controls that target it.
void ApplyControlStates(const std::vector<UiCanvas>& ui);
void DrawUiCanvas(const DrawTarget& target, const UiCanvas& canvas);

}  // namespace platform
