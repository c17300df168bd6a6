// Prints: time from launch to the menu's first drawn frame (cold, then warm), resident
// memory at the menu once every language's text has been drawn, and the cost of switching
// language with 100 labels on screen.
//   shell_bench [--switches N]
// Frames are drawn with the software renderer of the headless backend into a surface of
// the default 750 × 1334 window.
#include <SDL.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "data/GameData.h"
#include "data/LanguageManager.h"
#include "data/Localization.h"
#include "platform/app/Runtime.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Application.h"
#include "platform/ui/Text.h"
#include "shell/SceneNames.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int WIDTH = 750, HEIGHT = 1334;

double Ms(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

struct Canvas {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ~Canvas() {
        platform::RenderSystem::ReleaseRendererResources();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    void Draw() {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        platform::RenderSystem::DrawFrame(renderer, WIDTH, HEIGHT);
        SDL_RenderFlush(renderer);
    }
};

long StatusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return -1;
}

// Launch as the app does: a fresh runtime, the first scene, frames until the menu is active
// and drawn once (with its fade panel still up, as the player first sees it).
double LaunchToMenu(const std::string& dataDir) {
    auto start = Clock::now();
    platform::AppOptions options;
    options.dataDir = dataDir;
    platform::Runtime::InitializeHeadless(options);
    platform::SceneManager::LoadScene(FIRST_SCENE);
    for (int i = 0; i < 100; ++i) {
        platform::Runtime::RunFrame();
        auto* scene = platform::SceneManager::GetActiveScene();
        if (scene && scene->GetName() == "menu") break;
    }
    Canvas canvas;
    canvas.Draw();
    return Ms(start);
}

}  // namespace

int main(int argc, char** argv) {
    int switches = 50;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--switches") switches = std::max(1, std::atoi(argv[i + 1]));
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string pattern = (std::filesystem::temp_directory_path() / "shell-bench-XXXXXX").string();
    std::string dataDir = mkdtemp(pattern.data());

    double cold = LaunchToMenu(dataDir);
    platform::Runtime::Shutdown();
    GameData::Unload();
    double warm = LaunchToMenu(dataDir);
    std::printf("launch to first menu frame: cold %.1f ms, warm %.1f ms (in process)\n", cold, warm);

    // The whole process: start, loader, first menu frame, exit (two frames, no drawing).
    std::string game = platform::Application::ExecutableFolder() + "/gomoku";
    if (std::filesystem::exists(game)) {
        std::string command =
            "'" + game + "' --headless --frames 2 --data-dir '" + dataDir + "/process' >/dev/null 2>&1";
        for (const char* label : {"first", "second"}) {
            auto start = Clock::now();
            int status = std::system(command.c_str());
            std::printf("process start to exit after the first menu frame, %s run: %.1f ms (status %d)\n",
                        label, Ms(start), status);
        }
    }

    Canvas canvas;
    platform::Runtime::RunSeconds(1.5);  // the panel has faded: the menu itself is drawn
    LanguageManager* languages = LanguageManager::instance();
    for (LanguageType t : {LanguageType::en, LanguageType::vi, LanguageType::cn, LanguageType::tw,
                           LanguageType::jp, LanguageType::kr, LanguageType::ru}) {
        languages->OnLanguageChanged(t);
        canvas.Draw();
    }
    std::printf("resident memory at the menu after all seven languages drawn: %.1f MB (peak %.1f MB)\n",
                StatusKb("VmRSS:") / 1024.0, StatusKb("VmHWM:") / 1024.0);

    // 100 more labels on the menu, each with a key of the table.
    platform::GameObject* canvasObject = platform::SceneManager::FindByPath("Canvas");
    std::vector<std::string> keys;
    for (auto& [key, text] : languages->data) keys.push_back(key);
    for (int i = 0; i < 100; ++i) {
        auto* go =
            platform::GameObject::Create("BenchLabel" + std::to_string(i), canvasObject->GetTransform());
        auto* rect = go->AddComponent<platform::RectTransform>();
        rect->Place({0, 1}, {0, 1}, {360, 40}, {(i % 2) * 370.0f + 10, -10.0f - (i / 2) * 26.0f});
        auto* text = go->AddComponent<platform::Text>();
        text->fontSize = 20;
        go->AddComponent<Localization>()->key = keys[i % keys.size()];
    }
    platform::Runtime::RunFrame();
    canvas.Draw();

    const LanguageType cycle[] = {LanguageType::en, LanguageType::vi, LanguageType::jp, LanguageType::ru};
    double relabel = 0, relabelAndDraw = 0;
    for (int i = 0; i < switches; ++i) {
        auto start = Clock::now();
        languages->OnLanguageChanged(cycle[i % 4]);
        relabel += Ms(start);
        canvas.Draw();
        relabelAndDraw += Ms(start);
    }
    std::printf(
        "language switch with %zu labels registered (100 added): relabel %.2f ms, relabel + next frame "
        "drawn %.2f ms (mean of %d)\n",
        languages->localList.size(), relabel / switches, relabelAndDraw / switches, switches);

    platform::Runtime::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
    return 0;
}
