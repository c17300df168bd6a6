// The first scene, "loader": only the scene loader and its loading panel. The loader keeps
// itself across scene loads and opens the menu.
//
// Object paths:
//   Loader                     ZervLoader, Canvas (above every scene canvas)
//   Loader/Loading             the loading panel (loadingObject)
//   Loader/Loading/Background  panel (loading_bg)
//   Loader/Loading/Logo        logo
//   Loader/Loading/Text        loadingText, animated by LoadingEffect
#include "platform/scene/SceneManager.h"
#include "scenes/ui/Widgets.h"
#include "shell/LoadingEffect.h"
#include "shell/ZervLoader.h"

namespace {

constexpr int LOADER_SORTING_ORDER = 1000;
constexpr float LOADING_TEXT_WIDTH = 180;  // "Loading..." at 34 units, bold

void BuildLoaderScene(platform::LoadedScene&) {
    platform::Canvas* canvas = ui::MakeCanvas("Loader", LOADER_SORTING_ORDER);
    platform::GameObject* root = canvas->GetGameObject();

    platform::RectTransform* loading = ui::MakeLayer(root->GetTransform(), "Loading", false);
    platform::Transform* t = loading->GetTransform();
    platform::Image* panel = ui::MakeImage(t, "Background", "loading_bg");
    panel->GetRect()->Stretch();
    panel->raycastTarget = true;  // the panel swallows touches while a change runs
    platform::Image* logo = ui::MakeImage(t, "Logo", "logo");
    logo->preserveAspect = true;
    logo->GetRect()->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {520, 260}, {0, 140});
    platform::Text* text = ui::MakeLabel(t, "Text", "Loading", 34, ui::colors::TEAL);
    text->bold = true;
    // Left-aligned in a box as wide as "Loading...": the word stays put as the dots grow.
    text->alignment = platform::TextAnchor::MiddleLeft;
    text->wrap = false;
    text->GetRect()->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {LOADING_TEXT_WIDTH, 60}, {0, -80});
    auto* effect = text->GetGameObject()->AddComponent<LoadingEffect>();
    effect->text = text;

    auto* loader = root->AddComponent<ZervLoader>();
    loader->loadingObject = loading->GetGameObject();
    loader->panel = panel;
    loader->logo = logo;
    loader->loadingText = text;
}

const bool registered = (platform::SceneManager::Register(FIRST_SCENE, BuildLoaderScene), true);

}  // namespace
