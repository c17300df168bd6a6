#include "shell/ZervLoader.h"

#include <algorithm>

#include "platform/scene/SceneManager.h"
#include "platform/services/Application.h"
#include "services/AdManager.h"
#include "shell/RecordOpener.h"

ZervLoader* ZervLoader::instance() {
    return live;
}

void ZervLoader::OnCreate() {
    live = this;
}

void ZervLoader::OnDestroy() {
    if (sceneLoadedId) platform::SceneManager::sceneLoaded.RemoveListener(sceneLoadedId);
    sceneLoadedId = 0;
    if (live == this) live = nullptr;
}

void ZervLoader::Start() {
    platform::Screen::sleepTimeout = platform::Screen::NEVER_SLEEP;
    platform::GameObject::DontDestroyOnLoad(GetGameObject());
    sceneLoadedId = platform::SceneManager::sceneLoaded.AddListener([this](platform::LoadedScene&) {
        changing = false;
        StopCoroutine(fadeOut);
        fadeOut = StartCoroutine(_FadeOutLoading());
    });
    // A record named on the command line opens straight in the game scene's review; a file
    // that cannot be read leaves its message for the menu.
    bool review = RecordOpener::TakeStartupRecord();
    platform::SceneManager::LoadScene(SceneName(review ? Scene::game : Scene::menu));
}

void ZervLoader::LoadScene(Scene name) {
    if (live)
        live->LoadSceneA(name);
    else
        platform::SceneManager::LoadSceneAsync(SceneName(name));
}

void ZervLoader::LoadSceneA(Scene name) {
    if (changing) return;
    changing = true;
    if (loadingObject) loadingObject->SetActive(true);
    // A fade-out still running would fight the fade-in.
    StopCoroutine(fadeOut);
    fadeOut = 0;
    StartCoroutine(_WaitToLoadScene(SceneName(name)));
}

void ZervLoader::SetStatusText(const std::string& text) {
    if (loadingText) loadingText->SetText(text);
}

float ZervLoader::PanelAlpha() const {
    return panel ? panel->color.a : 0;
}

void ZervLoader::SetAlpha(float alpha) {
    if (panel) panel->SetAlpha(alpha);
    if (logo) logo->SetAlpha(alpha);
    if (loadingText) loadingText->SetAlpha(alpha);
}

platform::Task ZervLoader::_WaitToLoadScene(std::string sceneName) {
    while (true) {
        co_await platform::WaitForSeconds(FRAME_WAIT);
        float alpha = std::min(PanelAlpha() + FADE_STEP, 1.0f);
        SetAlpha(alpha);
        if (alpha >= 1) break;
    }
    SetAlpha(1);
    if (CanShowAd) {
        CanShowAd = false;
        Pexa::AdManager::instance()->ShowInterstital();
    }
    co_await platform::WaitForSeconds(PAUSE_BEFORE_LOAD);
    platform::SceneManager::LoadSceneAsync(sceneName);
}

platform::Task ZervLoader::_FadeOutLoading() {
    while (true) {
        co_await platform::WaitForSeconds(FRAME_WAIT);
        float alpha = std::max(PanelAlpha() - FADE_STEP, 0.0f);
        SetAlpha(alpha);
        if (alpha <= 0) break;
    }
    fadeOut = 0;
    if (loadingObject) loadingObject->SetActive(false);
}
