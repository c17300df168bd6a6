// Figures of the drawing code, printed one per line:
//   frame: 225 stones on a board, 40 controls and 30 labels in mixed scripts, drawn by the
//          software renderer at 750 × 1334 on one core (target under 4 ms per frame);
//   first frame: the same frame with empty caches (text rendered, pictures resized);
//   zoom: frames while the camera zooms (pictures change size every frame);
//   gallery: resident memory with the gallery scene shown (target under 150 MB).
// Run from the build's bin folder so that the art is found: ./presentation-bench [frames]
#include <SDL.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/common/Measure.h"
#include "platform/app/Runtime.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

using namespace platform;

namespace {

constexpr int WIDTH = 750, HEIGHT = 1334;

const char* LABELS[] = {"Player 1", "Người chơi", "玩家一", "玩家二",   "プレイヤー",
                        "플레이어", "Игрок",      "00:45",  "Wins: 12", "Ván mới",
                        "悔棋",     "和棋",       "投了",   "기권",     "Сдаться"};

SpritePtr Art(const std::string& name, float ppu) {
    SpritePtr s = Sprite::Load("art/" + name + ".png", ppu);
    if (s) return s;
    // Without the built art a plain square stands in, so the figure still means something.
    return Sprite::FromTexture(
        std::make_shared<Texture2D>(128, 128, std::vector<std::uint8_t>(128 * 128 * 4, 200)), ppu);
}

void BuildGameLikeScene(LoadedScene&) {
    auto* camera = GameObject::Create("Main Camera")->AddComponent<Camera>();
    camera->orthographicSize = 6.67f;
    GameObject* board = GameObject::Create("Board");
    board->AddComponent<SpriteRenderer>()->sprite = Art("board_0", 128);  // 1024 px = 8 units
    SpritePtr white = Art("stone_white_0", 256), black = Art("stone_black_0", 256),
              shadow = Art("stone_shadow", 256);
    for (int i = 0; i < 225; ++i) {
        Vector3 p{(i % 15) * 0.5f - 3.5f, (i / 15) * 0.5f - 3.5f, 0};
        GameObject* s = GameObject::Create("Shadow", board->GetTransform());
        s->GetTransform()->localPosition = p;
        s->AddComponent<SpriteRenderer>()->sprite = shadow;
        GameObject* stone = GameObject::Create("Stone", board->GetTransform());
        stone->GetTransform()->localPosition = p;
        auto* r = stone->AddComponent<SpriteRenderer>();
        r->sprite = i % 2 ? white : black;
        r->sortingOrder = 1;
    }
    GameObject* canvas = GameObject::Create("HUD");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    SpritePtr button = Art("button_primary", 200);
    button->borderLeft = button->borderRight = 48;
    button->borderTop = button->borderBottom = 40;
    SpritePtr icon = Art("icon_undo", 200);
    for (int i = 0; i < 40; ++i) {
        GameObject* b = GameObject::Create("Button", canvas->GetTransform());
        auto* rt = b->AddComponent<RectTransform>();
        rt->Place({0, 0}, {0, 0}, {170, 70}, {10.0f + (i % 4) * 185, 10.0f + (i / 4) * 75});
        auto* image = b->AddComponent<Image>();
        image->sprite = i % 3 ? button : icon;
        image->type = Image::Type::Sliced;
        b->AddComponent<Button>()->targetGraphic = image;
    }
    for (int i = 0; i < 30; ++i) {
        GameObject* l = GameObject::Create("Label", canvas->GetTransform());
        l->AddComponent<RectTransform>()->Place({0, 1}, {0, 1}, {240, 40},
                                                {10.0f + (i % 3) * 245, -10.0f - (i / 3) * 42});
        auto* text = l->AddComponent<Text>();
        text->fontSize = 28;
        text->SetText(LABELS[i % std::size(LABELS)]);
        text->language = i % 7 == 2 ? "cn" : i % 7 == 5 ? "kr" : "";
    }
}

}  // namespace

int main(int argc, char** argv) {
    int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(0, &one);
    sched_setaffinity(0, sizeof one, &one);  // the figure is for one core

    AppOptions options;
    options.width = WIDTH;
    options.height = HEIGHT;
    Runtime::InitializeHeadless(options);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);

    SceneManager::Register("presentation_bench", BuildGameLikeScene);
    SceneManager::LoadScene("presentation_bench");
    Runtime::RunFrame();
    auto start = std::chrono::steady_clock::now();
    RenderSystem::DrawFrame(renderer, WIDTH, HEIGHT);
    double first = bench::Ms(std::chrono::steady_clock::now() - start);
    std::vector<double> times;
    for (int i = 0; i < frames; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        RenderSystem::DrawFrame(renderer, WIDTH, HEIGHT);
        times.push_back(bench::Ms(std::chrono::steady_clock::now() - t0));
    }
    std::sort(times.begin(), times.end());
    double mean = 0;
    for (double t : times) mean += t;
    mean /= times.size();
    std::printf(
        "frame: %.2f ms mean, %.2f ms median, %.2f ms p95 over %d frames (225 stones + shadows, 40 controls, "
        "30 labels, software, 750x1334, one core)\n",
        mean, times[times.size() / 2], times[times.size() * 95 / 100], frames);
    std::printf("first frame: %.1f ms (text and resized pictures made once)\n", first);

    // A pinch zoom: the board and stones change size every frame.
    Camera* camera = Camera::Main();
    double zoomTotal = 0, zoomWorst = 0;
    const int zoomFrames = 60;
    for (int i = 0; i < zoomFrames; ++i) {
        camera->orthographicSize = 6.67f * (1 - 0.005f * i);
        auto t0 = std::chrono::steady_clock::now();
        RenderSystem::DrawFrame(renderer, WIDTH, HEIGHT);
        double ms = bench::Ms(std::chrono::steady_clock::now() - t0);
        zoomTotal += ms;
        zoomWorst = std::max(zoomWorst, ms);
    }
    std::printf("zoom: %.2f ms mean, %.2f ms worst per frame while the camera zooms every frame\n",
                zoomTotal / zoomFrames, zoomWorst);

    if (SceneManager::IsRegistered("gallery")) {
        SceneManager::LoadScene("gallery");
        Runtime::RunFrame();
        for (int i = 0; i < 30; ++i) {
            Runtime::RunFrame();
            RenderSystem::DrawFrame(renderer, WIDTH, HEIGHT);
        }
        std::printf("gallery: resident %.1f MB now, %.1f MB peak (software renderer)\n",
                    bench::StatusKiB("VmRSS:") / 1024.0, bench::StatusKiB("VmHWM:") / 1024.0);
    }
    RenderSystem::ReleaseRendererResources();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    Runtime::Shutdown();
    return 0;
}
