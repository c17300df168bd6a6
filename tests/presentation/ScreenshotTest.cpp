// A small scene drawn by the software renderer, compared with a stored reference picture.
// Set GOMOKU_UPDATE_FIXTURES=1 to write the reference anew after a deliberate change.
#include "UiFixture.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/image/ImageCodec.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screenshot.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/text/TextRuns.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace presentation_test {
namespace {

constexpr int WIDTH = 375, HEIGHT = 667;  // half the reference screen: canvas scale 0.5

// A disc with a soft edge, and a bordered square for 9-slicing.
TexturePtr Disc(int size) {
    std::vector<std::uint8_t> px(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float d = std::hypot(x + 0.5f - size / 2.0f, y + 0.5f - size / 2.0f);
            float a = std::clamp(size / 2.0f - d, 0.0f, 1.0f);
            std::uint8_t* p = &px[(static_cast<size_t>(y) * size + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<std::uint8_t>(a * 255);
        }
    return std::make_shared<Texture2D>(size, size, std::move(px));
}

SpritePtr Frame9(int size, int border) {
    std::vector<std::uint8_t> px(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            bool edge = x < border || y < border || x >= size - border || y >= size - border;
            std::uint8_t* p = &px[(static_cast<size_t>(y) * size + x) * 4];
            p[0] = edge ? 120 : 250;
            p[1] = edge ? 70 : 235;
            p[2] = edge ? 30 : 200;
            p[3] = 255;
        }
    SpritePtr s = Sprite::FromTexture(std::make_shared<Texture2D>(size, size, std::move(px)));
    s->borderLeft = s->borderRight = s->borderTop = s->borderBottom = static_cast<float>(border);
    return s;
}

class ScreenshotTest : public UiFixture {
protected:
    void SetUp() override { Start(WIDTH, HEIGHT); }

    void BuildScene() {
        auto* camera = GameObject::Create("Camera")->AddComponent<Camera>();
        camera->orthographicSize = 5;
        camera->backgroundColor = Color::FromBytes(30, 60, 70);
        SpritePtr disc = Sprite::FromTexture(Disc(64), 64);  // one world unit
        for (int i = 0; i < 5; ++i) {
            GameObject* stone = GameObject::Create("Stone" + std::to_string(i));
            stone->GetTransform()->localPosition = {-2.0f + i * 0.8f, 1.5f, 0};
            auto* r = stone->AddComponent<SpriteRenderer>();
            r->sprite = disc;
            r->color = i % 2 ? Color::White() : Color::FromBytes(20, 20, 20, 230);
            r->sortingOrder = i % 2;  // odd stones above their neighbours
        }
        GameObject* square = GameObject::Create("Square");
        square->GetTransform()->localEulerAngles = {0, 0, 30};
        square->GetTransform()->localPosition = {0, -0.5f, 0};
        auto* sq = square->AddComponent<SpriteRenderer>();
        sq->sprite = Frame9(32, 4);
        sq->sprite->pixelsPerUnit = 24;

        GameObject* panel =
            MakeRect("Panel", canvas->GetTransform(), {0.5f, 0}, {0.5f, 0}, {600, 360}, {0, 40});
        auto* image = panel->AddComponent<Image>();
        image->sprite = Frame9(48, 12);
        image->type = Image::Type::Sliced;
        Button* button = MakeButton("Button", panel->GetTransform(), {40, 40, 240, 90});
        button->GetComponent<Image>()->color = Color::FromBytes(230, 160, 50);
        GameObject* label = MakeRect("Label", button->GetTransform(), {0, 0}, {0, 0}, {240, 90}, {0, 0});
        auto* text = label->AddComponent<Text>();
        text->SetText("<b>Play</b>");
        text->fontSize = 40;
        text->color = Color::FromBytes(40, 25, 10);
        GameObject* line = MakeRect("Line", panel->GetTransform(), {0, 1}, {0, 1}, {560, 180}, {20, -20});
        auto* rich = line->AddComponent<Text>();
        rich->alignment = TextAnchor::UpperLeft;
        rich->fontSize = 34;
        rich->color = Color::FromBytes(50, 40, 30);
        rich->SetText("Gomoku 五子棋 <color=#C0392BFF>red</color> Привет Việt <b>bold</b> 오목");
        GameObject* toggleObject =
            MakeRect("Toggle", panel->GetTransform(), {1, 0}, {1, 0}, {90, 90}, {-40, 40});
        auto* toggle = toggleObject->AddComponent<Toggle>();
        toggle->targetGraphic = toggleObject->AddComponent<Image>();
        GameObject* check =
            MakeRect("Check", toggleObject->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {50, 50}, {0, 0});
        toggle->graphic = check->AddComponent<Image>();
        toggle->graphic->color = Color::FromBytes(40, 140, 90);
        toggle->SetIsOn(true);
    }
};

TEST_F(ScreenshotTest, FixtureSceneMatchesTheReferencePicture) {
    BuildScene();
    Runtime::RunFrame();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_TRUE(renderer) << SDL_GetError();
    RenderSystem::DrawFrame(renderer, WIDTH, HEIGHT);
    TexturePtr shot = Screenshot::Capture(renderer, WIDTH, HEIGHT);
    RenderSystem::ReleaseRendererResources();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    ASSERT_TRUE(shot);

    std::string reference = std::string(PRESENTATION_FIXTURES) + "/fixture_scene.png";
    std::string error;
    if (std::getenv("GOMOKU_UPDATE_FIXTURES")) {
        ASSERT_TRUE(Screenshot::WritePng(*shot, reference, error)) << error;
        GTEST_SKIP() << "reference written to " << reference;
    }
    std::ifstream in(reference, std::ios::binary);
    ASSERT_TRUE(in) << "missing " << reference << " (GOMOKU_UPDATE_FIXTURES=1 writes it)";
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TexturePtr expected = ImageCodec::Decode(bytes);
    ASSERT_TRUE(expected);
    ASSERT_EQ(expected->Width(), WIDTH);
    ASSERT_EQ(expected->Height(), HEIGHT);

    // Tolerance for small font-rasteriser and blending differences between library builds.
    double total = 0;
    size_t farOff = 0, pixels = static_cast<size_t>(WIDTH) * HEIGHT;
    for (size_t i = 0; i < pixels; ++i) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            int d = std::abs(shot->Pixels()[i * 4 + c] - expected->Pixels()[i * 4 + c]);
            total += d;
            worst = std::max(worst, d);
        }
        if (worst > 48) ++farOff;
    }
    double mean = total / (pixels * 3.0);
    if (mean >= 1.0 || farOff >= pixels / 200) {
        std::string actualPath = ::testing::TempDir() + "fixture_scene_actual.png";
        Screenshot::WritePng(*shot, actualPath, error);
        ADD_FAILURE() << "mean difference " << mean << ", " << farOff
                      << " pixels far off; picture: " << actualPath;
    }
}

// A long transcript in a scroll view costs only the lines that show: the others are never
// rasterised (a chat of 200 lines opened in one frame).
TEST_F(ScreenshotTest, LinesOutsideAScrollViewAreNotRasterised) {
    GameObject* view = MakeRect("View", canvas->GetTransform(), {0, 0}, {0, 0}, {600, 300}, {75, 600});
    auto* scroll = view->AddComponent<ScrollRect>();
    GameObject* content = MakeRect("Content", view->GetTransform(), {0, 1}, {0, 1}, {600, 9000}, {0, 0});
    scroll->content = content->GetComponent<RectTransform>();
    auto* label = content->AddComponent<Text>();
    label->fontSize = 28;
    label->alignment = TextAnchor::UpperLeft;
    std::string transcript;
    for (int i = 0; i < 200; ++i)
        transcript += "<color=\"yellow\">[<b>Guest" + std::to_string(i) + "</b>] line " + std::to_string(i) +
                      "</color>\n";
    label->SetText(transcript);
    Runtime::RunFrame();

    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_TRUE(renderer) << SDL_GetError();
    auto drawnBytes = [&] {
        TextRuns::Clear();
        RenderSystem::DrawFrame(renderer, WIDTH, HEIGHT);
        return TextRuns::CachedBytes();
    };
    size_t clipped = drawnBytes();
    scroll->SetEnabled(false);  // no longer a viewport: the whole label is drawn
    Runtime::RunFrame();
    size_t whole = drawnBytes();
    RenderSystem::ReleaseRendererResources();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    EXPECT_GT(clipped, 0u) << "the lines inside the view are drawn; whole " << whole;
    EXPECT_LT(clipped * 10, whole) << "clipped " << clipped << " bytes, whole " << whole;
}

// A card turned half way round for the player across the table is drawn as mirrored copies,
// not sampled pixel by pixel: its picture is the upright one turned, pixel for pixel (centred
// on the screen, whose middle falls between pixels, so the turn maps pixels onto pixels).
class HalfTurnTest : public UiFixture {
protected:
    void SetUp() override { Start(750, 1334); }
};

TEST_F(HalfTurnTest, HalfTurnedCardIsTheUprightOneTurned) {
    GameObject* card =
        MakeRect("Card", canvas->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {520, 300}, {0, 0});
    auto* image = card->AddComponent<Image>();
    image->sprite = Frame9(48, 12);
    image->type = Image::Type::Sliced;
    GameObject* corner = MakeRect("Corner", card->GetTransform(), {0, 1}, {0, 1}, {90, 60}, {20, -20});
    auto* disc = corner->AddComponent<Image>();
    disc->sprite = Sprite::FromTexture(Disc(64));
    disc->color = Color::FromBytes(200, 60, 40, 200);
    GameObject* line = MakeRect("Title", card->GetTransform(), {0, 0}, {0, 0}, {480, 120}, {20, 20});
    auto* title = line->AddComponent<Text>();
    title->SetText("Победа! 勝ち");
    title->fontSize = 48;
    title->color = Color::FromBytes(90, 50, 22);

    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 750, 1334, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_TRUE(renderer) << SDL_GetError();
    auto capture = [&] {
        Runtime::RunFrame();
        RenderSystem::DrawFrame(renderer, 750, 1334);
        return Screenshot::Capture(renderer, 750, 1334);
    };
    TexturePtr upright = capture();
    card->GetTransform()->localEulerAngles = {0, 0, 180};
    TexturePtr turned = capture();
    RenderSystem::ReleaseRendererResources();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    ASSERT_TRUE(upright && turned);
    const auto& a = upright->Pixels();
    const auto& b = turned->Pixels();
    int differing = 0;
    for (int y = 0; y < 1334; ++y)
        for (int x = 0; x < 750; ++x) {
            size_t i = (static_cast<size_t>(y) * 750 + x) * 4;
            size_t j = (static_cast<size_t>(1333 - y) * 750 + (749 - x)) * 4;
            for (int c = 0; c < 3; ++c) differing += a[i + c] != b[j + c];
        }
    EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace presentation_test
