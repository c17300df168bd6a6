#include "UiFixture.h"

#include <stdlib.h>

#include <filesystem>

#include "platform/core/Time.h"
#include "platform/scene/SceneManager.h"

namespace presentation_test {

void UiFixture::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "presentation-test-XXXXXX").string();
    dataDir = mkdtemp(pattern.data());
    Start(750, 1334);
}

void UiFixture::TearDown() {
    Runtime::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
}

void UiFixture::Start(int width, int height) {
    AppOptions options;
    options.dataDir = dataDir;
    options.headless = true;
    options.width = width;
    options.height = height;
    Runtime::InitializeHeadless(options);
    SceneManager::Register("presentation_test", [](LoadedScene&) {});
    SceneManager::LoadScene("presentation_test");
    Runtime::RunFrame();
    canvas = MakeCanvas();
}

GameObject* UiFixture::MakeCanvas(int sortingOrder) {
    GameObject* go = GameObject::Create("Canvas" + std::to_string(sortingOrder));
    go->AddComponent<RectTransform>();
    go->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    return go;
}

GameObject* UiFixture::MakeRect(const std::string& name, Transform* parent, Vector2 anchor, Vector2 pivot,
                                Vector2 size, Vector2 position) {
    GameObject* go = GameObject::Create(name, parent);
    go->AddComponent<RectTransform>()->Place(anchor, pivot, size, position);
    return go;
}

Button* UiFixture::MakeButton(const std::string& name, Transform* parent, Rect r) {
    GameObject* go = MakeRect(name, parent, {0, 0}, {0, 0}, {r.width, r.height}, {r.x, r.y});
    auto* image = go->AddComponent<Image>();
    auto* button = go->AddComponent<Button>();
    button->targetGraphic = image;
    return button;
}

void UiFixture::Frame(const std::function<void()>& feed) {
    Input::BeginFrame();
    if (feed) feed();
    ++Time::frameCount;
    EventSystem::Process();
}

void UiFixture::Tap(Vector2 screen, int fingerId) {
    Frame([&] { Input::FeedTouch(fingerId, TouchPhase::Began, screen); });
    Frame([&] { Input::FeedTouch(fingerId, TouchPhase::Ended, screen); });
}

}  // namespace presentation_test
