#include "tests/screens/LayoutChecks.h"

#include <algorithm>
#include <sstream>

#include "platform/services/Application.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiInspector.h"

namespace layout_checks {
namespace {

using platform::Rect;
using platform::UiBox;

constexpr float TOLERANCE = 1.5f;  // pixels: rounding of sliced art and text

Rect Intersection(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool Overlap(const Rect& a, const Rect& b, float margin = TOLERANCE) {
    Rect i = Intersection(a, b);
    return i.width > margin && i.height > margin;
}

bool Inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x - TOLERANCE && inner.y >= outer.y - TOLERANCE &&
           inner.x + inner.width <= outer.x + outer.width + TOLERANCE &&
           inner.y + inner.height <= outer.y + outer.height + TOLERANCE;
}

std::string Describe(const Rect& r) {
    std::ostringstream out;
    out << "[" << r.x << "," << r.y << " " << r.width << "x" << r.height << "]";
    return out.str();
}

// The drawn part of a label's text: a line's box holds the font's whole height, of which
// the letters fill the middle.
Rect Ink(const UiBox& box) {
    Rect r = box.textScreen;
    const float line = box.lines > 0 ? box.textHeight / box.lines : 0;
    const float trim = std::min(line * 0.2f, r.height / 4);
    return {r.x, r.y + trim, r.width, std::max(0.0f, r.height - 2 * trim)};
}

}  // namespace

std::vector<std::string> Check(const View& view) {
    const Rect screen{0, 0, float(platform::Screen::Width()), float(platform::Screen::Height())};
    std::vector<UiBox> all = platform::InspectUi();
    std::optional<Rect> banner;
    std::vector<const UiBox*> checked;
    // A label under a later plain opaque panel is not seen (the review bar's backdrop over
    // the player's panel).
    auto hidden = [&all](const UiBox& label) {
        bool after = false;
        for (const UiBox& other : all) {
            if (&other == &label) {
                after = true;
                continue;
            }
            if (after && other.opaque && Inside(label.textScreen, other.screen)) return true;
        }
        return false;
    };
    for (const UiBox& box : all) {
        if (box.path == "HouseAdBanner/Banner" && box.drawn) banner = box.screen;
        if (!box.drawn || box.clip || (!box.control && !box.label)) continue;
        if (box.label && !box.control && hidden(box)) continue;
        if (box.screen.width <= 0 || box.screen.height <= 0) continue;
        bool inScope = std::any_of(view.scopes.begin(), view.scopes.end(),
                                   [&](const std::string& s) { return box.path.rfind(s, 0) == 0; });
        // A page slid off the screen is not shown.
        if (inScope && Overlap(box.screen, screen, 0)) checked.push_back(&box);
    }
    std::vector<std::string> faults;
    auto fault = [&](const std::string& message) { faults.push_back(view.name + ": " + message); };
    if (view.banner && !banner) fault("the advert banner is not shown");
    for (const UiBox* box : checked) {
        if (!Inside(box->screen, screen)) fault(box->path + " leaves the screen " + Describe(box->screen));
        if (banner && Overlap(box->screen, *banner))
            fault(box->path + " lies under the banner " + Describe(box->screen));
        for (const Rect& clear : view.keepClear)
            if (Overlap(box->screen, clear))
                fault(box->path + " covers the board's crossings " + Describe(box->screen));
        if (box->label) {
            const float line = box->lines > 0 ? box->textHeight / box->lines : 0;
            if (box->textWidth > box->screen.width + TOLERANCE)
                fault(box->path + " \"" + box->label->GetText() + "\" is wider than its box (" +
                      std::to_string(box->textWidth) + " > " + std::to_string(box->screen.width) + ")");
            if (box->lines > 1 && box->textHeight > box->screen.height + line / 2)
                fault(box->path + " \"" + box->label->GetText() + "\" wraps taller than its box (" +
                      std::to_string(box->lines) + " lines)");
        }
    }
    for (size_t i = 0; i < checked.size(); ++i)
        for (size_t j = i + 1; j < checked.size(); ++j) {
            const UiBox& a = *checked[i];
            const UiBox& b = *checked[j];
            if (platform::IsUnder(a.object, b.object) || platform::IsUnder(b.object, a.object)) continue;
            if (a.control && b.control && Overlap(a.screen, b.screen)) fault(a.path + " overlaps " + b.path);
            if (a.label && b.label && Overlap(Ink(a), Ink(b)))
                fault("the text of " + a.path + " runs into " + b.path);
        }
    return faults;
}

}  // namespace layout_checks
