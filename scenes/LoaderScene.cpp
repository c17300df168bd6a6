// The first scene, "loader": only the scene loader and its loading panel. The loader keeps
// itself across scene loads and opens the menu.
//
// Object paths:
//   Loader                     ZervLoader, Canvas (above every scene canvas)
//   Loader/Loading             the loading panel (loadingObject)
//   Loader/Loading/Background  panel (loading_bg)
//   Loader/Loading/Logo        logo
//   Loader/Loading/Text        loadingText, animated by LoadingEffect
//   Online                     Pexa::Websocket, GomokuOnline, APIService (kept across loads:
//                              the connection and the sign-in state outlive every scene)
#include "data/AppConfig.h"
#include "net/endpoint/Websocket.h"
#include "online/APIService.h"
#include "online/GomokuOnline.h"
#include "platform/net/HttpClient.h"
#include "platform/net/WebSocketClient.h"
#include "platform/scene/SceneManager.h"
#include "scenes/ui/Widgets.h"
#include "shell/LoadingEffect.h"
#include "shell/ZervLoader.h"

namespace {

constexpr int LOADER_SORTING_ORDER = 1000;
constexpr float LOADING_TEXT_WIDTH = 180;  // "Loading..." at 34 units, bold

// The endpoint first: the facade's start-up connects through it.
void BuildOnline() {
    const std::string& caFile = AppConfig::Get().caFile;
    platform::WebSocketClient::SetExtraCaFile(caFile);
    platform::HttpClient::SetExtraCaFile(caFile);
    platform::GameObject* online = platform::GameObject::Create("Online");
    online->AddComponent<Pexa::Websocket>();
    online->AddComponent<GomokuOnline>();
    online->AddComponent<APIService>();
    platform::GameObject::DontDestroyOnLoad(online);
}

void BuildLoaderScene(platform::LoadedScene&) {
    BuildOnline();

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
    effect->key = ui::TextKey("loading");

    auto* loader = root->AddComponent<ZervLoader>();
    loader->loadingObject = loading->GetGameObject();
    loader->panel = panel;
    loader->logo = logo;
    loader->loadingText = text;
}

const bool registered = (platform::SceneManager::Register(FIRST_SCENE, BuildLoaderScene), true);

}  // namespace
