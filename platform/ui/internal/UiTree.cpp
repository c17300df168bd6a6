#include "platform/ui/internal/UiTree.h"

#include <algorithm>

#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"

namespace platform {

namespace {

bool IsViewport(const GameObject& go) {
    const RectTransform* rt = go.GetComponent<RectTransform>();
    if (const ScrollRect* own = go.GetComponent<ScrollRect>();
        own && own->IsActiveAndEnabled() && (!own->viewport || own->viewport == rt))
        return true;
    if (const Transform* parent = go.GetTransform()->GetParent())
        if (const ScrollRect* s = parent->GetGameObject()->GetComponent<ScrollRect>();
            s && s->IsActiveAndEnabled() && rt && s->viewport == rt)
            return true;
    return false;
}

Rect Intersect(Rect a, Rect b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void Walk(const Transform& t, const UiFrame& frame, std::optional<Rect> clip, UiCanvas& out) {
    const GameObject* go = t.GetGameObject();
    if (IsViewport(*go)) {
        Rect r = frame.CanvasRect();
        clip = clip ? Intersect(*clip, r) : r;
    }
    if (const RectMask* mask = go->GetComponent<RectMask>(); mask && mask->IsActiveAndEnabled()) {
        Rect r = mask->area ? mask->area->CanvasRect() : frame.CanvasRect();
        clip = clip ? Intersect(*clip, r) : r;
    }
    for (const auto& c : go->Components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && !g->IsDestroyed() && g->IsEnabled())
            out.elements.push_back({g, frame, clip});
        else if (auto* sel = dynamic_cast<Selectable*>(c.get());
                 sel && !sel->IsDestroyed() && sel->IsEnabled())
            out.controls.push_back(sel);
    for (const Transform* child : t.Children())
        if (child->GetGameObject()->ActiveSelf() && !child->GetGameObject()->IsDestroyed())
            Walk(*child, ChildUiFrame(frame, *child), clip, out);
}

void FindCanvases(const Transform& t, std::vector<Canvas*>& out) {
    const GameObject* go = t.GetGameObject();
    if (!go->ActiveSelf() || go->IsDestroyed()) return;
    if (Canvas* c = go->GetComponent<Canvas>(); c && c->IsEnabled()) {
        out.push_back(c);  // nested canvases draw as part of this one
        return;
    }
    for (const Transform* child : t.Children()) FindCanvases(*child, out);
}

}  // namespace

std::vector<UiCanvas> CollectUi() {
    std::vector<Canvas*> canvases;
    for (LoadedScene* scene : {SceneManager::GetActiveScene(), SceneManager::GetPersistentScene()}) {
        if (!scene) continue;
        for (GameObject* root : scene->RootObjects()) FindCanvases(*root->GetTransform(), canvases);
    }
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    std::vector<UiCanvas> out;
    out.reserve(canvases.size());
    for (Canvas* canvas : canvases) {
        UiCanvas list;
        list.canvas = canvas;
        list.scale = canvas->ScaleFactor();
        Walk(*canvas->GetTransform(), UiFrameOf(*canvas->GetTransform()), std::nullopt, list);
        out.push_back(std::move(list));
    }
    return out;
}

Graphic* HitTestUi(const std::vector<UiCanvas>& ui, Vector2 screen, bool includeBackground) {
    for (auto c = ui.rbegin(); c != ui.rend(); ++c) {
        if (!includeBackground && c->canvas->sortingOrder < 0) continue;
        Vector2 p = screen / c->scale;
        for (auto e = c->elements.rbegin(); e != c->elements.rend(); ++e) {
            const Graphic* g = e->graphic;
            if (!g->raycastTarget || !g->visible) continue;
            if (e->clip && !e->clip->Contains(p)) continue;
            if (e->frame.CanvasRect().Contains(p)) return e->graphic;
        }
    }
    return nullptr;
}

}  // namespace platform
