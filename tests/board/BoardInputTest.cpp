// Board touches and camera: taps, pans, holds, rounding, the board's edge, pinch and easing.
#include "board/CameraConfig.h"
#include "data/GameData.h"
#include "match/AvatarFlash.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "scenes/game/GameSceneParts.h"
#include "scenes/game/ScriptedGestures.h"
#include "tests/board/GameSceneFixture.h"

namespace {

using platform::Input;
using platform::TouchPhase;
using platform::Vector2;

class BoardInputTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        StartScene(ChessMode::TwoPlayer);
        RunSeconds(1.1);
    }
    Vector2 ScreenOf(int x, int y) { return game_scene::CrossingScreenPoint(*Board(), x, y); }
    platform::GameObject* Preview() { return Board()->chessShadowRed; }
};

TEST_F(BoardInputTest, TapPlacesExactlyOneStone) {
    Tap(7, 7);
    EXPECT_EQ(Board()->State.size(), 1u);
    EXPECT_EQ(StoneAt(7, 7), 1);
    EXPECT_TRUE(fake_engine::HasCall("HumanGo 7 7"));
    RunFrames(10);
    EXPECT_EQ(Board()->State.size(), 1u);
    // In two-player mode the next tap places the other colour.
    Tap(0, 0);
    EXPECT_EQ(StoneAt(0, 0), 2);
}

// Whose turn it is shows on the panels: a rim on the side to move, a shade over the other,
// passing from one panel to the other with each stone of a two-player match.
TEST_F(BoardInputTest, TurnMarksFollowTheSideToMove) {
    auto marks = [](const OpponentView& v) {
        return std::pair{v.turnFrame->ActiveSelf(), v.waitShade->ActiveSelf()};
    };
    ASSERT_NE(Ui()->me.turnFrame, nullptr);
    ASSERT_NE(Ui()->opponent.waitShade, nullptr);
    for (auto [x, mineNext] : {std::pair{3, false}, std::pair{4, true}, std::pair{5, false}}) {
        SCOPED_TRACE(x);
        const bool mine = Board()->chessToAction == Board()->meChess;
        EXPECT_EQ(marks(Ui()->me), (std::pair{mine, !mine}));
        EXPECT_EQ(marks(Ui()->opponent), (std::pair{!mine, mine}));
        Tap(x, 0);
        RunFrames(2);
        EXPECT_EQ(Board()->chessToAction == Board()->meChess, mineNext);
    }
    EXPECT_EQ(marks(Ui()->me), (std::pair{false, true}));
    EXPECT_EQ(marks(Ui()->opponent), (std::pair{true, false}));
}

// The avatar's flash pulses when a turn begins, then rests at its own size, so that a game
// waiting for a move has nothing moving; the next turn of that side pulses again.
TEST_F(BoardInputTest, TurnFlashPulsesThenRests) {
    const float pulseSeconds = AvatarFlash::HALF_CYCLES * AvatarFlash::HALF_CYCLE_SECONDS;
    Tap(3, 0);
    RunFrames(2);
    AvatarFlash* flash = Ui()->opponent.flash;
    ASSERT_TRUE(flash->GetGameObject()->ActiveSelf());
    RunSeconds(AvatarFlash::HALF_CYCLE_SECONDS * 0.5);
    EXPECT_GT(flash->GetTransform()->localScale.x, 1.2f) << "a clear pulse at the start of the turn";
    RunSeconds(pulseSeconds);
    EXPECT_FALSE(flash->IsPulsing());
    EXPECT_EQ(flash->GetTransform()->localScale, flash->colr[0]);
    RunSeconds(3);
    EXPECT_EQ(flash->GetTransform()->localScale, flash->colr[0]) << "still at rest";

    Tap(4, 0);
    RunFrames(2);
    Tap(5, 0);
    RunFrames(2);
    ASSERT_TRUE(flash->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(flash->IsPulsing()) << "the side's next turn pulses again";
}

TEST_F(BoardInputTest, PressPreviewsAndReleaseConfirms) {
    using game_scene::ScriptedGestures;
    ScriptedGestures::Press(ScreenOf(3, 4));
    RunFrames(2);
    ASSERT_NE(Preview(), nullptr);
    EXPECT_TRUE(Preview()->ActiveSelf());
    EXPECT_EQ(Preview()->GetTransform()->localPosition, BoardManager::CrossingPosition(3, 4));
    auto* previewImg = Preview()->GetComponent<platform::SpriteRenderer>();
    EXPECT_EQ(previewImg->color, platform::Color(1, 1, 1, BoardManager::PREVIEW_ALPHA));
    ASSERT_NE(previewImg->sprite, nullptr);
    EXPECT_EQ(previewImg->sprite->name,
              Board()->redChessSampler->chessSprite[GameData::GetData().chessSkin]->name)
        << "the stone's own art, not a pale disc";
    EXPECT_EQ(previewImg->sortingOrder, BoardManager::LAYER_MOVING_CHESS) << "even on its first showing";
    EXPECT_TRUE(Board()->State.empty()) << "a preview is not a stone";
    ScriptedGestures::Release(ScreenOf(3, 4));
    RunFrames(2);
    EXPECT_EQ(StoneAt(3, 4), 1);
    EXPECT_FALSE(Preview()->ActiveSelf());

    // Blue to move now: a press on the occupied crossing previews nothing and places nothing.
    ScriptedGestures::Press(ScreenOf(3, 4));
    RunFrames(2);
    EXPECT_TRUE(Board()->chessShadowBlue == nullptr || !Board()->chessShadowBlue->ActiveSelf());
    ScriptedGestures::Release(ScreenOf(3, 4));
    RunFrames(2);
    EXPECT_EQ(Board()->State.size(), 1u);
}

TEST_F(BoardInputTest, PreviewIsTheTranslucentStoneOfEachColourAndSkin) {
    using game_scene::ScriptedGestures;
    // Each step previews the colour to move, checks it, then places it (colours alternate).
    struct Step {
        int skin, x, y;
        ChessGroup colour;
    } steps[] = {{0, 2, 2, ChessGroup::Red},
                 {1, 6, 6, ChessGroup::Blue},
                 {1, 8, 8, ChessGroup::Red},  // made at skin 0, shown again at skin 1
                 {0, 9, 9, ChessGroup::Blue}};
    for (const Step& step : steps) {
        GameData::GetData().chessSkin = step.skin;
        ScriptedGestures::Press(ScreenOf(step.x, step.y));
        RunFrames(2);
        const bool red = step.colour == ChessGroup::Red;
        platform::GameObject* preview = red ? Board()->chessShadowRed : Board()->chessShadowBlue;
        ASSERT_NE(preview, nullptr);
        ASSERT_TRUE(preview->ActiveSelf());
        Chess* sampler = red ? Board()->redChessSampler : Board()->blueChessSampler;
        auto* img = preview->GetComponent<platform::SpriteRenderer>();
        ASSERT_NE(img->sprite, nullptr);
        EXPECT_EQ(img->sprite->name, sampler->chessSprite[step.skin]->name)
            << step.x << " skin " << step.skin;
        EXPECT_GE(img->color.a, 0.5f);
        EXPECT_LE(img->color.a, 0.6f);
        platform::Transform* shade = preview->GetTransform()->Find("Shadow");
        ASSERT_NE(shade, nullptr);
        EXPECT_EQ(shade->GetGameObject()->ActiveSelf(), step.skin == 0) << "the shadow is the default skin's";
        ScriptedGestures::Release(ScreenOf(step.x, step.y));
        RunFrames(2);
    }
    EXPECT_EQ(Board()->State.size(), 4u);
}

TEST_F(BoardInputTest, FastDragPansAndPlacesNothing) {
    platform::Vector3 before = CameraConfig::CamRealPos;
    game_scene::ScriptedGestures::Pan({40, 0});
    RunFrames(4);
    EXPECT_TRUE(Board()->State.empty());
    EXPECT_LT(CameraConfig::CamRealPos.x, before.x) << "dragging right moves the view left";
    EXPECT_FALSE(Board()->isIgnore) << "cleared on release";
}

TEST_F(BoardInputTest, TouchBegunWhileHeldIsNotConfirmed) {
    using game_scene::ScriptedGestures;
    Board()->isPause = true;
    ScriptedGestures::Press(ScreenOf(5, 5));
    RunFrames(1);
    Board()->isPause = false;  // the hold ends while the finger is down
    RunFrames(3);
    ScriptedGestures::Release(ScreenOf(5, 5));
    RunFrames(2);
    EXPECT_TRUE(Board()->State.empty());
    Tap(5, 5);
    EXPECT_EQ(StoneAt(5, 5), 1) << "the next press is a normal one";
}

TEST_F(BoardInputTest, TouchOverTheUserInterfaceNeverReachesTheBoard) {
    Ui()->OnSettingButton();   // the options dialog covers the board
    Board()->isPause = false;  // only the dialog stands in the way now
    RunFrames(2);
    Tap(7, 7);
    EXPECT_TRUE(Board()->State.empty());
    EXPECT_TRUE(Board()->chessShadowRed == nullptr || !Board()->chessShadowRed->ActiveSelf());
}

TEST_F(BoardInputTest, HalfwayBetweenCrossingsGoesToTheEvenOne) {
    struct Case {
        float local;
        int crossing;
    } cases[] = {{-3.5f, 0}, {-3.25f, 0}, {-2.75f, 2}, {-2.25f, 2},
                 {0.25f, 8}, {0.75f, 8},  {3.5f, 14},  {3.74f, 14}};
    for (auto& c : cases) {
        SCOPED_TRACE("local " + std::to_string(c.local));
        auto hit = BoardManager::CrossingAt({c.local, c.local});
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->first, c.crossing);
        EXPECT_EQ(hit->second, c.crossing);
    }
    EXPECT_FALSE(BoardManager::CrossingAt({3.8f, 0}));
    EXPECT_FALSE(BoardManager::CrossingAt({0, -3.76f}));
}

TEST_F(BoardInputTest, TapOutsideTheBoardPlacesNothing) {
    game_scene::ScriptedGestures::Tap({20, 1325});  // above the board, over no collider
    RunFrames(3);
    EXPECT_TRUE(Board()->State.empty());
    EXPECT_FALSE(Board()->isMouseDown);
}

TEST_F(BoardInputTest, CameraStartSizeByScreenShape) {
    CameraConfig* config = Board()->gameCamera->GetComponent<CameraConfig>();
    platform::Camera* camera = config->theCamera;
    // The width the board and its frame take in portrait: 16 px free each side at 750 wide.
    const float fitHalfWidth = 4 / (1 - 32.0f / 750);
    struct Case {
        int w, h;
        float size;
    } cases[] = {
        {750, 1334, fitHalfWidth * 1334 / 750},
        {1080, 1920, fitHalfWidth * 1920 / 1080},
        {1080, 2340, fitHalfWidth * 2340 / 1080},
        {768, 1024, 6.7f / 1334 * 750 / 768 * 1024 + 1.3f},  // below 1.5: already wider than the board
        // Landscape: the width right of the column, less the margins, is the tighter side.
        {1200, 900, 900 / (2 * (1200 * (1 - 222.0f / 750) - 2 * 16.0f) / 8)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        config->ApplyStartSize(c.w, c.h);
        EXPECT_NEAR(camera->orthographicSize, c.size, 1e-4);
        EXPECT_FLOAT_EQ(config->CAMERA_MAX_SIZE, camera->orthographicSize);
    }
    EXPECT_EQ(camera->GetTransform()->GetPosition(), CameraConfig::LandscapeStartView(1200, 900, 0).position);
    EXPECT_EQ(CameraConfig::CamRealPos, camera->GetTransform()->localPosition)
        << "the view rests where it starts";
}

// Landscape: the board with its frame is as large as the part right of the HUD's column and
// above the banner allows, less a margin, and centred in it.
TEST_F(BoardInputTest, LandscapeStartViewCentresTheBoardRightOfTheColumn) {
    struct Shape {
        int w, h, banner;
    } shapes[] = {{1334, 750, 0},  {1334, 750, 67}, {1152, 647, 0},
                  {1152, 647, 58}, {2340, 1080, 0}, {1024, 768, 50}};
    for (auto& s : shapes) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + " banner " + std::to_string(s.banner));
        CameraConfig::View view = CameraConfig::LandscapeStartView(s.w, s.h, s.banner);
        const float ppu = s.h / (2 * view.size);
        const float column = s.w * CameraConfig::LANDSCAPE_COLUMN_SHARE;
        // Screen pixels of the board's edges (the world's origin is its centre).
        const float left = s.w / 2.0f + (-4 - view.position.x) * ppu, right = left + 8 * ppu;
        const float bottom = s.h / 2.0f + (-4 - view.position.y) * ppu, top = bottom + 8 * ppu;
        const float margin = s.w * CameraConfig::LANDSCAPE_MARGIN - 0.01f;
        EXPECT_GE(left - column, margin);
        EXPECT_GE(s.w - right, margin);
        EXPECT_GE(bottom - s.banner, margin);
        EXPECT_GE(s.h - top, margin);
        EXPECT_NEAR(left - column, s.w - right, 0.05f) << "centred across";
        EXPECT_NEAR(bottom - s.banner, s.h - top, 0.05f) << "centred up and down";
        const float spare = std::min(s.w - column, float(s.h - s.banner)) - 8 * ppu;
        EXPECT_NEAR(spare, 2 * s.w * CameraConfig::LANDSCAPE_MARGIN, 0.05f)
            << "no smaller than the fit needs";
    }
    // The window of the complaint: crossings were 30 px apart there.
    CameraConfig::View view = CameraConfig::LandscapeStartView(1152, 647, 0);
    EXPECT_GT(0.5f * 647 / (2 * view.size), 36);
}

// The board's frame (8 world units square, centred) lies inside the portrait screen with a
// margin of at least 12 px at 750 wide, scaled with the width, on each side.
TEST_F(BoardInputTest, PortraitStartViewHoldsTheWholeFrame) {
    struct Shape {
        int w, h;
    } shapes[] = {{750, 1334}, {1080, 2340}, {768, 1024}, {1080, 1920}, {720, 1280}};
    for (auto& s : shapes) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        float size = CameraConfig::PortraitStartSize(s.w, s.h);
        float pixelsPerUnit = s.h / (2 * size);
        float sideMargin = s.w / 2.0f - 4 * pixelsPerUnit;
        float topMargin = s.h / 2.0f - 4 * pixelsPerUnit;
        EXPECT_GE(sideMargin, 12.0f * s.w / 750);
        EXPECT_GE(topMargin, sideMargin);
        if (s.h >= 1.5f * s.w)
            EXPECT_LE(sideMargin, 20.0f * s.w / 750) << "no more shrinking than the fit needs";
    }
}

TEST_F(BoardInputTest, PinchClampsAtOneAndEasesBackToThree) {
    platform::Camera* camera = Board()->gameCamera;
    float startSize = camera->orthographicSize;
    game_scene::ScriptedGestures::Pinch(400);  // apart: 400 / 40 = 10 smaller, clamped to 1
    RunFrames(2);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 1.0f + (3 - 1) * (10.0f / 60));
    RunSeconds(3);
    EXPECT_NEAR(camera->orthographicSize, 3, 0.02);

    game_scene::ScriptedGestures::Pinch(-200);  // together: 5 larger, beyond the start size
    RunFrames(2);
    EXPECT_GT(camera->orthographicSize, startSize);
    RunSeconds(3);
    EXPECT_NEAR(camera->orthographicSize, startSize, 0.02);
    EXPECT_EQ(CameraConfig::CamRealPos, platform::Vector3(0, 0, -10));
    EXPECT_TRUE(Board()->State.empty());
}

}  // namespace
