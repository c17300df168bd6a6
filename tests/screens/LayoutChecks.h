#pragma once
// Checks of what the UI shows on one screen, from the boxes of platform::InspectUi: controls
// and labels inside the screen and clear of the advert banner, controls clear of each other,
// labels whose text fits their box and does not run into another label's.
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace layout_checks {

struct View {
    std::string name;                 // for the messages
    std::vector<std::string> scopes;  // path prefixes of the boxes checked ("Canvas/Main/")
    // Screen pixels that must stay clear of every checked box (the board's crossings).
    std::vector<platform::Rect> keepClear;
    bool banner = false;  // the advert banner must be on the screen
};

// Every fault found, one message each (empty: the view is laid out well).
std::vector<std::string> Check(const View& view);

}  // namespace layout_checks
