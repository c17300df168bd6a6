#pragma once
// The records page of the menu, built into a page rectangle that the menu slides in.
#include "platform/scene/GameObject.h"
#include "shell/RecordsUI.h"

namespace ui {

// Height the page is laid out for on short (landscape) canvases, where it is scaled down to
// fit and widened to the canvas: the rows then run the width of the screen.
constexpr float RECORDS_LOW_DESIGN_HEIGHT = 760;

// Fills `page` (a full-size page of the menu) with the list, its empty notice and the back
// button; `low` is the landscape layout. onBack goes to the back button.
RecordsUI* BuildRecordsPage(platform::Transform* page, bool low, std::function<void()> onBack);

}  // namespace ui
