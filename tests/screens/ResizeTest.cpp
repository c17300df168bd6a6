// A window resized or turned mid-game: the scene lays itself out again for the new shape and
// keeps the match, the player's zoom and the dialog that was open; taps then land on the
// crossing under the finger, also where the old layout's panels lay.
#include "board/CameraConfig.h"
#include "platform/app/Runtime.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutRule.h"
#include "tests/board/GameSceneFixture.h"

namespace {

class ResizeTest : public GameSceneTest {
protected:
    void Resize(int width, int height) {
        std::string error;
        ASSERT_TRUE(platform::Runtime::GetBackend()->Resize(width, height, error)) << error;
        RunFrames(2);
        ASSERT_EQ(platform::Screen::Width(), width);
        ASSERT_EQ(platform::LayoutRule::LaidOutWidth(), width);
    }
    float Zoom() const {
        CameraConfig* config = Board()->gameCamera->GetComponent<CameraConfig>();
        return Board()->gameCamera->orthographicSize / config->CAMERA_MAX_SIZE;
    }
    int StoneCount() const { return static_cast<int>(Board()->State.size()); }
};

TEST_F(ResizeTest, MatchZoomAndOpenDialogSurviveTurningTheScreen) {
    StartSinglePlayer(0);
    RunSeconds(2);  // the computer may move first
    const int mine = static_cast<int>(Board()->meChess);
    const int cx = StoneAt(7, 7) == 0 ? 7 : 6;
    Tap(cx, cx);
    RunSeconds(2);  // the computer answers
    const int stones = StoneCount();
    ASSERT_GE(stones, 2);
    ASSERT_EQ(StoneAt(cx, cx), mine);
    // The player zoomed in a little.
    platform::Camera* camera = Board()->gameCamera;
    camera->orthographicSize *= 0.85f;
    RunFrames(2);
    const float zoom = Zoom();
    ASSERT_NEAR(zoom, 0.85f, 1e-3);
    Ui()->OnSettingButton();
    RunFrames(2);
    ASSERT_TRUE(IsShown("Dialogs/OptionsDialog"));

    struct Shape {
        int width, height;
    } shapes[] = {{1334, 750}, {768, 1024}, {1080, 2340}, {750, 1334}};
    for (const Shape& s : shapes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        Resize(s.width, s.height);
        EXPECT_EQ(StoneCount(), stones) << "the match goes on";
        EXPECT_EQ(StoneAt(cx, cx), mine);
        EXPECT_NEAR(Zoom(), zoom, 1e-3) << "the zoom is kept";
        EXPECT_TRUE(IsShown("Dialogs/OptionsDialog")) << "the dialog stays open";
        // The dialog's card fits the new screen.
        platform::Rect card = platform::SceneManager::FindByPath("Dialogs/OptionsDialog/Frame")
                                  ->GetComponent<platform::RectTransform>()
                                  ->ScreenRect();
        EXPECT_GE(card.y, 0);
        EXPECT_LE(card.y + card.height, s.height + 0.5f);
        EXPECT_GE(card.x, 0);
        EXPECT_LE(card.x + card.width, s.width + 0.5f);
    }

    // Back to landscape, the dialog closed: a tap lands on its crossing, also on the left edge,
    // where the portrait panels used to reach.
    Resize(1334, 750);
    platform::SceneManager::FindByPath("Dialogs/OptionsDialog/Frame/OkButton")
        ->GetComponent<platform::Button>()
        ->OnPointerClick();
    RunSeconds(1);
    ASSERT_FALSE(IsShown("Dialogs/OptionsDialog"));
    ASSERT_FALSE(Board()->isPause);
    camera->orthographicSize = camera->GetComponent<CameraConfig>()->CAMERA_MAX_SIZE;  // the whole board
    RunFrames(2);
    const int before = StoneCount();
    Tap(0, 14);
    EXPECT_EQ(StoneAt(0, 14), mine);
    EXPECT_GT(StoneCount(), before);
}

}  // namespace
