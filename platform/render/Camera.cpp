#include "platform/render/Camera.h"

#include "platform/scene/SceneManager.h"
#include "platform/scene/Transform.h"
#include "platform/services/Application.h"

namespace platform {

namespace {

WeakRef<Camera> mainCamera;

float PixelsPerUnit(const Camera& camera) {
    float size = camera.orthographicSize > 0 ? camera.orthographicSize : 1e-6f;
    return static_cast<float>(Screen::Height()) / (2 * size);
}

}  // namespace

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    Vector3 centre = GetTransform()->GetPosition();
    float ppu = PixelsPerUnit(*this);
    return {centre.x + (screen.x - Screen::Width() / 2.0f) / ppu,
            centre.y + (screen.y - Screen::Height() / 2.0f) / ppu, centre.z + screen.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Vector3 centre = GetTransform()->GetPosition();
    float ppu = PixelsPerUnit(*this);
    return {(world.x - centre.x) * ppu + Screen::Width() / 2.0f,
            (world.y - centre.y) * ppu + Screen::Height() / 2.0f, world.z - centre.z};
}

Camera* Camera::Main() {
    if (Camera* chosen = mainCamera.Get(); chosen && chosen->IsActiveAndEnabled()) return chosen;
    // Untagged: the first camera in hierarchy order, which is the first one a scene builds.
    for (LoadedScene* scene : {SceneManager::GetActiveScene(), SceneManager::GetPersistentScene()}) {
        if (!scene) continue;
        for (GameObject* root : scene->RootObjects())
            for (Camera* camera : root->GetComponentsInChildren<Camera>())
                if (camera->IsActiveAndEnabled()) return camera;
    }
    return nullptr;
}

void Camera::MakeMain() {
    mainCamera = WeakRef<Camera>(this);
}

}  // namespace platform
