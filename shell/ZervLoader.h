#pragma once
// Starts the app and performs every change of scene behind a fading loading panel.
// Lives in the first scene ("loader") and survives every later load.
#include "platform/core/Event.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "shell/SceneNames.h"

class ZervLoader : public platform::Component {
public:
    static constexpr float FADE_STEP = 0.08f;
    static constexpr float PAUSE_BEFORE_LOAD = 0.5f;
    static constexpr float FRAME_WAIT = 0.001f;  // in effect one frame

    platform::GameObject* loadingObject = nullptr;
    platform::Image* panel = nullptr;
    platform::Image* logo = nullptr;
    platform::Text* loadingText = nullptr;
    // When true, the next completed fade-in shows an interstitial advert and clears the flag.
    bool CanShowAd = false;

    // The live loader, or nullptr (a scene opened without the first scene).
    static ZervLoader* instance();
    // Through the loader when there is one; otherwise loads at once without the panel.
    static void LoadScene(Scene name);
    // A request while a change is already under way (a second tap) is ignored.
    void LoadSceneA(Scene name);
    bool IsChangingScene() const { return changing; }
    void SetStatusText(const std::string& text);

protected:
    void OnCreate() override;
    void Start() override;
    void OnDestroy() override;

private:
    platform::Task _WaitToLoadScene(std::string sceneName);
    platform::Task _FadeOutLoading();
    float PanelAlpha() const;
    void SetAlpha(float alpha);

    static inline ZervLoader* live = nullptr;
    platform::Event<platform::LoadedScene&>::Id sceneLoadedId = 0;
    platform::TaskHandle fadeOut = 0;
    bool changing = false;  // from LoadSceneA until the new scene has loaded
};
