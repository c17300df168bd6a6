// The window's frame: recorded, compared with the one drawn last, drawn only when it differs,
// and then exactly as RenderSystem::DrawFrame draws it.
#include <SDL.h>

#include "HeadlessFixture.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/ScreenFrame.h"
#include "platform/render/Screenshot.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/internal/DrawList.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace {

using namespace platform;

// Draws a small scene into a software surface and compares pixels. Each test changes objects, runs
// a frame so the change takes effect, then calls Record, which tells whether the picture differs
// from the last one drawn, and Draw, which brings the renderer up to date. Picture() reads the
// surface back, and RenderSystem::DrawFrame or a full replay of a DrawList gives the picture to
// compare with. Both ways of drawing share one renderer, so a picture must be taken before the
// next drawing, and Invalidate must follow whatever draws behind the ScreenFrame's back.
constexpr int WIDTH = 300, HEIGHT = 400;

// Four bytes per pixel, red first and alpha fixed at 255, so the picture is opaque: 40 x 40 gives
// 6400 bytes. The cast makes the whole product a size_t.
TexturePtr Solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::vector<std::uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = 255;
    }
    return std::make_shared<Texture2D>(w, h, std::move(px));
}

class ScreenFrameTest : public HeadlessTest {
protected:
    // After the base set-up, the runtime is initialized again with the surface's size, and a scene
    // is loaded to hold the objects made below. If no renderer can be made, the assertion leaves
    // early, which is why TearDown tests both pointers.
    void SetUp() override {
        HeadlessTest::SetUp();
        AppOptions options;  // a screen of the drawn size: cameras and canvases fit it
        options.dataDir = dataDir;
        options.width = WIDTH;
        options.height = HEIGHT;
        Runtime::InitializeHeadless(options);
        SceneManager::Register("screen_frame_test", [](LoadedScene&) {});
        SceneManager::LoadSceneNow("screen_frame_test");
        surface = SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, SDL_PIXELFORMAT_RGB888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_TRUE(renderer) << SDL_GetError();

        auto* camera = GameObject::Create("Camera")->AddComponent<Camera>();
        // The view is 4 units high and 3 wide on 300 x 400 pixels, so a unit is 100 pixels. The
        // stone, 40 texture pixels at 40 per unit, is one unit wide.
        camera->orthographicSize = 2;
        camera->backgroundColor = Color::FromBytes(30, 60, 70);
        GameObject* stone = GameObject::Create("Stone");
        sprite = stone->AddComponent<SpriteRenderer>();
        sprite->sprite = Sprite::FromTexture(Solid(40, 40, 200, 40, 40), 40);

        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        GameObject* panel = GameObject::Create("Panel", canvas->GetTransform());
        // The canvas is 750 units wide on 300 pixels, 0.4 pixels per unit, so this panel covers
        // 200 x 80 pixels.
        panel->AddComponent<RectTransform>()->Place({0.5f, 0}, {0.5f, 0}, {500, 200}, {0, 40});
        panel->AddComponent<Image>()->color = Color::FromBytes(240, 230, 200);
        GameObject* label = GameObject::Create("Label", panel->GetTransform());
        label->AddComponent<RectTransform>()->Place({0, 0}, {0, 0}, {500, 200}, {0, 0});
        text = label->AddComponent<Text>();
        text->fontSize = 60;
        text->color = Color::FromBytes(40, 25, 10);
        text->SetText("00:05");
        Runtime::RunFrame();
    }
    void TearDown() override {
        // Comes before SDL_DestroyRenderer, since SDL frees a renderer's textures along with it
        // and a later release would touch dead ones. The surface goes after the renderer that
        // draws into it.
        RenderSystem::ReleaseRendererResources();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
        HeadlessTest::TearDown();
    }
    TexturePtr Picture() { return Screenshot::Capture(renderer, WIDTH, HEIGHT); }

    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    SpriteRenderer* sprite = nullptr;
    Text* text = nullptr;
    ScreenFrame screen;
};

TEST_F(ScreenFrameTest, AFrameIsDrawnOnlyWhenSomethingDrawnChanged) {
    ASSERT_TRUE(screen.Record(WIDTH, HEIGHT)) << "nothing drawn yet";
    screen.Draw(renderer);
    EXPECT_FALSE(screen.Record(WIDTH, HEIGHT));
    Runtime::RunFrames(3);  // frames that change nothing
    EXPECT_FALSE(screen.Record(WIDTH, HEIGHT));

    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"a sprite moved a little", [&] { sprite->GetTransform()->localPosition.x += 0.001f; }},
        {"a sprite's tint", [&] { sprite->color.a = 0.5f; }},
        {"a label's text (a clock digit)", [&] { text->SetText("00:06"); }},
        {"a label's colour", [&] { text->color = Color::White(); }},
        {"a texture's pixels", [&] { sprite->sprite->texture->SetPixels(Solid(40, 40, 1, 2, 3)->Pixels()); }},
        {"an object hidden", [&] { sprite->GetGameObject()->SetActive(false); }},
        {"the camera's background", [&] { Camera::Main()->backgroundColor = Color::Black(); }},
    };
    // The changes add up, as none is undone. Their order matters: the sprite's changes must come
    // before the sprite is hidden, or they would not show. The second Record proves that Draw made
    // the recorded frame the one to compare with.
    for (const Change& change : changes) {
        change.make();
        Runtime::RunFrame();
        EXPECT_TRUE(screen.Record(WIDTH, HEIGHT)) << change.what;
        screen.Draw(renderer);
        EXPECT_FALSE(screen.Record(WIDTH, HEIGHT)) << "after drawing " << change.what;
    }
    // No object changed here, so the wider size alone must count as a difference.
    EXPECT_TRUE(screen.Record(WIDTH + 1, HEIGHT)) << "the window's size";
    screen.Draw(renderer);
    screen.Invalidate();
    EXPECT_TRUE(screen.Record(WIDTH + 1, HEIGHT)) << "the window lost its picture";
}

TEST_F(ScreenFrameTest, TheRecordedFrameDrawsTheSamePixelsAsDrawFrame) {
    text->SetText("Gomoku 五子棋");
    sprite->GetTransform()->localEulerAngles = {0, 0, 30};
    Runtime::RunFrame();
    RenderSystem::DrawFrame(renderer, WIDTH, HEIGHT);
    TexturePtr direct = Picture();
    // Wipes the direct picture. Otherwise a Draw that did nothing would leave it in place and the
    // comparison would pass.
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    ASSERT_TRUE(screen.Record(WIDTH, HEIGHT));
    screen.Draw(renderer);
    TexturePtr recorded = Picture();
    ASSERT_TRUE(direct && recorded);
    EXPECT_TRUE(direct->Pixels() == recorded->Pixels());
}

// A frame where little changed is drawn only where it changed, over the last one: the result
// must be the picture a whole frame would have drawn.
TEST_F(ScreenFrameTest, PartialFramesDrawWhatWholeFramesDraw) {
    GameObject* mark = GameObject::Create("Mark");
    auto* markSprite = mark->AddComponent<SpriteRenderer>();
    markSprite->sprite = Sprite::FromTexture(Solid(16, 16, 250, 200, 40), 40);
    markSprite->sortingOrder = 1;
    // The mark is 16/40 = 0.4 units wide and spans x 0.3 to 0.7 and y 0.4 to 0.8, while the stone
    // reaches 0.5 both ways. They overlap in a corner, so redrawing either one must also restore
    // the other in the right order.
    mark->GetTransform()->localPosition = {0.5f, 0.6f, 0};
    Runtime::RunFrame();
    ASSERT_TRUE(screen.Record(WIDTH, HEIGHT));
    screen.Draw(renderer);

    struct Step {
        const char* what;
        std::function<void()> make;
    };
    const Step steps[] = {
        {"a mark pulsing",
         [&] {
             mark->GetTransform()->localScale = {1.3f, 1.3f, 1};
         }},
        {"and shrinking",
         [&] {
             // A smaller mark uncovers pixels it painted before, so the old area has to be redrawn
             // as well as the new one.
             mark->GetTransform()->localScale = {0.7f, 0.7f, 1};
         }},
        {"a stone turned",
         [&] {
             sprite->GetTransform()->localEulerAngles = {0, 0, 20};
         }},
        {"a stone moved under the mark",
         [&] {
             sprite->GetTransform()->localPosition = {0.4f, 0.5f, 0};
         }},
        {"a clock's digits", [&] { text->SetText("00:06"); }},
        {"a mark half off screen",
         [&] {
             // The mark is now 0.4 x 0.7 = 0.28 units wide and spans x 1.31 to 1.59, across the
             // screen's edge at 1.5.
             mark->GetTransform()->localPosition = {1.45f, 0.6f, 0};
         }},
        {"a faded stone", [&] { sprite->color.a = 0.4f; }},
    };
    for (const Step& step : steps) {
        step.make();
        Runtime::RunFrame();
        ASSERT_TRUE(screen.Record(WIDTH, HEIGHT)) << step.what;
        screen.Draw(renderer);
        // Must be read before DrawFrame paints over the same surface.
        TexturePtr partial = Picture();
        RenderSystem::DrawFrame(renderer, WIDTH, HEIGHT);
        TexturePtr whole = Picture();
        screen.Invalidate();  // DrawFrame drew over the window's frame
        // Nothing changed since the last Record, yet it must return true after Invalidate. The
        // Draw that follows gives the next step a valid last frame to draw over.
        ASSERT_TRUE(screen.Record(WIDTH, HEIGHT));
        screen.Draw(renderer);
        ASSERT_TRUE(partial && whole);
        EXPECT_TRUE(partial->Pixels() == whole->Pixels()) << step.what;
    }
}

// A picture that paints the whole screen opaquely hides what was drawn before it, so those
// calls and the clear are left out: the frame must be the one that draws every call. The
// last frame is left on a black background, which shows wherever a clear was skipped wrongly.
TEST_F(ScreenFrameTest, CallsUnderAPictureThatCoversTheScreenAreLeftOut) {
    GameObject* backdrop = GameObject::Create("Backdrop");
    backdrop->AddComponent<RectTransform>();
    backdrop->AddComponent<Canvas>()->sortingOrder = -1;
    GameObject* under = GameObject::Create("Under", backdrop->GetTransform());
    under->AddComponent<RectTransform>()->Place({0, 0}, {0, 0}, {200, 200}, {100, 100});
    under->AddComponent<Image>()->color = Color::FromBytes(10, 200, 10);
    GameObject* mask = GameObject::Create("Mask", backdrop->GetTransform());
    // Without a RectMask this object clips nothing. It fills the canvas, so the cloth's anchors
    // refer to the whole screen until the last case.
    mask->AddComponent<RectTransform>()->Stretch();
    GameObject* cloth = GameObject::Create("Cloth", mask->GetTransform());
    auto* clothRect = cloth->AddComponent<RectTransform>();
    auto* clothImage = cloth->AddComponent<Image>();

    struct Cover {
        const char* what;
        int width, height;  // texture pixels
        Vector2 size;       // canvas units (the canvas is 750 wide)
        float alpha = 1;
        bool hole = false;     // one transparent pixel
        bool clipped = false;  // under a mask smaller than the screen
        float rise = 0;        // canvas units above the middle
    };
    // 750 x 400 / 300 = 1000 units. The case short of the bottom is 990 high and raised by 5, so
    // it spans 10 to 1000 and leaves 10 units, or 4 pixels, bare at the bottom.
    const float screenUnits = 750.0f * HEIGHT / WIDTH;
    const Cover covers[] = {
        {"the screen's size, 1:1", WIDTH, HEIGHT, {750, screenUnits}},
        {"resized, reaching past every edge", 200, 260, {900, screenUnits + 200}},
        {"one transparent pixel", WIDTH, HEIGHT, {750, screenUnits}, 1, true},
        {"almost opaque", WIDTH, HEIGHT, {750, screenUnits}, 0.99f},
        {"short of the bottom rows", WIDTH, HEIGHT, {750, screenUnits - 10}, 1, false, false, 5},
        // Centred on the mask's middle, and large enough to reach every edge of the screen.
        {"under a mask (kept to the end)", WIDTH, HEIGHT, {1600, 2 * screenUnits + 200}, 1, false, true},
    };
    for (const Cover& c : covers) {
        TexturePtr texture = Solid(c.width, c.height, 180, 150, 90);
        if (c.hole) {
            std::vector<std::uint8_t> px = texture->Pixels();
            // Clears the alpha of column 7 in the middle row. For 300 x 400 that is byte (200 x
            // 300 + 7) x 4 + 3 = 240031. One such pixel must be enough to keep what lies below.
            px[(static_cast<size_t>(c.height / 2) * c.width + 7) * 4 + 3] = 0;
            texture->SetPixels(px);
        }
        clothImage->sprite = Sprite::FromTexture(texture, 100);
        clothImage->color = Color::White().WithAlpha(c.alpha);
        clothRect->Place({0.5f, 0.5f}, {0.5f, 0.5f}, c.size, {0, c.rise});
        if (c.clipped) {
            // The mask spans 0 to 400 by 0 to 500, with its middle at (200, 250). The cloth, 1600
            // x 2200 around that point, reaches from -600 to 1000 and from -850 to 1350, past the
            // whole 750 x 1000 screen, so just the clipping leaves part of it bare. The mask is
            // not removed again, hence this case is last.
            mask->GetComponent<RectTransform>()->Place({0, 0}, {0, 0}, {400, 500}, {200, 250});
            mask->AddComponent<RectMask>();
        }
        // The last frame: something else on another background.
        cloth->SetActive(false);
        Camera::Main()->backgroundColor = Color::Black();
        Runtime::RunFrame();
        RenderSystem::DrawFrame(renderer, WIDTH, HEIGHT);
        cloth->SetActive(true);
        Camera::Main()->backgroundColor = Color::FromBytes(30, 60, 70);
        Runtime::RunFrame();
        RenderSystem::DrawFrame(renderer, WIDTH, HEIGHT);
        TexturePtr skipping = Picture();
        // Records the same state, with no frame run in between, and replays it in full as the
        // reference for what DrawFrame drew.
        DrawList list;
        RecordScenes(list, WIDTH, HEIGHT);
        list.Replay(renderer, std::nullopt, false);
        TexturePtr everything = Picture();
        ASSERT_TRUE(skipping && everything);
        EXPECT_TRUE(skipping->Pixels() == everything->Pixels()) << c.what;
    }
}

TEST(TextureVersionTest, NoTwoPicturesShareAVersion) {
    std::uint64_t first;
    {
        // The inner scope ends a's life before b is made, so an address could repeat while the
        // version may not.
        Texture2D a(2, 2);
        first = a.Version();
    }
    Texture2D b(2, 2);  // may well reuse a's memory
    EXPECT_NE(b.Version(), first);
    std::uint64_t before = b.Version();
    // 2 x 2 pixels of four bytes make the 16.
    b.SetPixels(std::vector<std::uint8_t>(16, 255));
    EXPECT_NE(b.Version(), before);
}

}  // namespace
