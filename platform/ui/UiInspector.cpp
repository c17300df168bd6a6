#include "platform/ui/UiInspector.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/internal/UiTree.h"

namespace platform {
namespace {

std::string PathOf(const GameObject* object) {
    std::string path = object->GetName();
    for (const Transform* t = object->GetTransform()->GetParent(); t; t = t->GetParent())
        path = t->GetGameObject()->GetName() + "/" + path;
    return path;
}

Rect Pixels(const Rect& r, float scale) {
    return {r.x * scale, r.y * scale, r.width * scale, r.height * scale};
}

// Where text of this extent sits in the box, by the label's alignment.
Rect Aligned(const Rect& box, float width, float height, TextAnchor anchor) {
    const int a = static_cast<int>(anchor);
    const int column = a % 3, row = a / 3;  // row 0 is the top
    float x = column == 0 ? box.x : column == 1 ? box.x + (box.width - width) / 2 : box.x + box.width - width;
    float y = row == 0 ? box.y + box.height - height : row == 1 ? box.y + (box.height - height) / 2 : box.y;
    return {x, y, width, height};
}

}  // namespace

std::vector<UiBox> InspectUi() {
    std::vector<UiBox> boxes;
    for (const UiCanvas& canvas : CollectUi()) {
        for (const UiElement& e : canvas.elements) {
            const Graphic& g = *e.graphic;
            UiBox box;
            box.object = g.GetGameObject();
            box.path = PathOf(box.object);
            box.sortingOrder = canvas.canvas->sortingOrder;
            box.screen = Pixels(e.frame.CanvasRect(), canvas.scale);
            if (e.clip) box.clip = Pixels(*e.clip, canvas.scale);
            box.drawn = g.visible && g.color.a * g.stateTint.a > 0.001f;
            if (auto* s = box.object->GetComponent<Selectable>()) box.control = s->IsEnabled();
            if (auto* image = dynamic_cast<const Image*>(&g))
                box.opaque = box.drawn && !image->sprite && g.color.a * g.stateTint.a >= 0.99f &&
                             std::fabs(e.frame.RotationDegrees()) < 0.01f;
            if (auto* text = dynamic_cast<const Text*>(&g); text && !text->GetText().empty()) {
                box.label = text;
                float scale = canvas.scale * e.frame.ScaleY();
                if (std::fabs(scale - canvas.scale) < 1e-3f) scale = canvas.scale;
                const TextLayout& layout = text->Layout(scale);
                // The layout is in the label's own pixels; the screen box may be scaled.
                const float k = scale > 0 ? canvas.scale * e.frame.ScaleY() / scale : 1;
                box.textWidth = layout.width * k;
                box.textHeight = layout.height * k;
                box.lines = static_cast<int>(layout.lines.size());
                box.textScreen = Aligned(box.screen, box.textWidth, box.textHeight, text->alignment);
            }
            boxes.push_back(std::move(box));
        }
    }
    return boxes;
}

bool IsUnder(const GameObject* object, const GameObject* ancestor) {
    for (const Transform* t = object ? object->GetTransform() : nullptr; t; t = t->GetParent())
        if (t->GetGameObject() == ancestor) return true;
    return false;
}

}  // namespace platform
