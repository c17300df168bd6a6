#pragma once
// What the UI of the loaded scenes shows, box by box in drawing order, for checks of a
// layout (tests, tools): where each graphic lands on the screen, whether it is a control,
// and for a label how much room its text takes at the size it is drawn.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class GameObject;
class Text;

struct UiBox {
    GameObject* object = nullptr;
    std::string path;  // names from the root object, "Canvas/Main/Logo"
    int sortingOrder = 0;
    Rect screen;                  // pixels, lower-left origin, as drawn (the bounding box if turned)
    std::optional<Rect> clip;     // pixels: a scroll view's viewport it is drawn inside
    bool drawn = false;           // visible and not fully transparent
    bool control = false;         // the object has an enabled button, toggle or field
    bool opaque = false;          // a plain filled rectangle that hides what lies under it
    const Text* label = nullptr;  // a label with some text
    // A label's text as laid out: its extent in pixels, its line count, and where it sits in
    // the box by the label's alignment.
    float textWidth = 0, textHeight = 0;
    int lines = 0;
    Rect textScreen;
};

std::vector<UiBox> InspectUi();

// True when the object is `ancestor` or lies under it.
bool IsUnder(const GameObject* object, const GameObject* ancestor);

}  // namespace platform
