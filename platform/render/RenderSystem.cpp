#include "platform/render/RenderSystem.h"

#include <SDL.h>

#include <algorithm>

#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/internal/Draw.h"
#include "platform/render/internal/DrawList.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/internal/UiDraw.h"

namespace platform {

namespace {

template <class T>
std::vector<T*> LiveComponents() {
    std::vector<T*> out;
    for (LoadedScene* scene : {SceneManager::GetActiveScene(), SceneManager::GetPersistentScene()}) {
        if (!scene) continue;
        for (GameObject* root : scene->RootObjects())
            for (T* c : root->GetComponentsInChildren<T>())
                if (c->IsActiveAndEnabled()) out.push_back(c);
    }
    return out;
}

void DrawSprite(const DrawTarget& target, const Camera& camera, const SpriteRenderer& r) {
    const Sprite& s = *r.sprite;
    if (!s.texture || r.color.a <= 0) return;
    const Transform* t = r.GetTransform();
    Vector3 scale = t->GetLossyScale();
    Vector2 size = s.WorldSize();
    float w = size.x * std::fabs(scale.x), h = size.y * std::fabs(scale.y);
    if (w <= 0 || h <= 0) return;
    Vector3 pivotWorld = t->GetPosition();
    Vector3 screen = camera.WorldToScreenPoint(pivotWorld);
    Vector3 corner = camera.WorldToScreenPoint(pivotWorld + Vector3(w, h, 0));
    float pw = corner.x - screen.x, ph = corner.y - screen.y;  // pixels per sprite
    Rect dst{screen.x - pw * s.pivot.x, screen.y - ph * s.pivot.y, pw, ph};
    // Cull what lies fully off screen (the board's stones are often scrolled out).
    float reach = std::max(pw, ph);
    if (dst.x > target.width + reach || dst.y > target.height + reach || dst.x + pw < -reach ||
        dst.y + ph < -reach)
        return;
    int texH = s.texture->Height();
    PixelRect src{static_cast<int>(std::lround(s.rect.x)),
                  static_cast<int>(std::lround(texH - (s.rect.y + s.rect.height))),
                  static_cast<int>(std::lround(s.rect.width)), static_cast<int>(std::lround(s.rect.height))};
    bool flipX = r.flipX != (scale.x < 0), flipY = r.flipY != (scale.y < 0);
    DrawTexture(target, *s.texture, src, dst, r.color, t->GetWorldRotationZ(), s.pivot, flipX, flipY);
}

void DrawWorld(const DrawTarget& target, std::vector<Camera*>& cameras) {
    if (cameras.empty()) return;
    std::vector<SpriteRenderer*> sprites;
    for (SpriteRenderer* r : LiveComponents<SpriteRenderer>())
        if (r->sprite) sprites.push_back(r);
    // Higher sorting orders on top; equal orders keep hierarchy order.
    std::stable_sort(sprites.begin(), sprites.end(), [](const SpriteRenderer* a, const SpriteRenderer* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    for (Camera* camera : cameras)
        for (SpriteRenderer* r : sprites) DrawSprite(target, *camera, *r);
}

std::vector<Camera*> SortedCameras() {
    std::vector<Camera*> cameras = LiveComponents<Camera>();
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return cameras;
}

Color Background(const std::vector<Camera*>& cameras) {
    return cameras.empty() ? Color::Black() : cameras.front()->backgroundColor;
}

void DrawScenes(const DrawTarget& target, std::vector<Camera*>& cameras) {
    std::vector<UiCanvas> ui = CollectUi();
    ApplyControlStates(ui);
    for (const UiCanvas& c : ui)
        if (c.canvas->sortingOrder < 0) DrawUiCanvas(target, c);
    DrawWorld(target, cameras);
    for (const UiCanvas& c : ui)
        if (c.canvas->sortingOrder >= 0) DrawUiCanvas(target, c);
}

}  // namespace

void RenderSystem::DrawFrame(void* sdlRenderer, int widthPixels, int heightPixels) {
    // Listed first: what a later picture covers whole (the table cloth under a scene) is not
    // drawn at all. The list keeps its capacity from frame to frame.
    static DrawList list;
    RecordScenes(list, widthPixels, heightPixels);
    list.Replay(static_cast<SDL_Renderer*>(sdlRenderer));
}

void RecordScenes(DrawList& list, int widthPixels, int heightPixels) {
    std::vector<Camera*> cameras = SortedCameras();
    list.Begin(widthPixels, heightPixels, Background(cameras));
    DrawScenes(list.RecordingTarget(), cameras);
}

}  // namespace platform
