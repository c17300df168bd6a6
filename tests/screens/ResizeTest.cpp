// A window resized or turned mid-game: the scene lays itself out again for the new shape and
// keeps the match, the player's zoom and the dialog that was open; taps then land on the
// crossing under the finger, also where the old layout's panels lay. The online room turned
// mid-match is laid out as a room opened in the new shape.
#include <cmath>
#include <map>

#include "board/CameraConfig.h"
#include "online/BalloonMessage.h"
#include "online/GameReceiver.h"
#include "online/GameScreen.h"
#include "online/GomokuOnline.h"
#include "online/messages/Messages.h"
#include "platform/app/Runtime.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutRule.h"
#include "platform/ui/UiInspector.h"
#include "tests/board/GameSceneFixture.h"
#include "tests/screens/LayoutChecks.h"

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

// The online room in a game: matched with "Bob", both ready, two stones, the chat panel open
// and a line in the opponent's balloon. The server's replies are handed to GameReceiver as
// the endpoint would hand them over.
class OnlineResizeTest : public ResizeTest {
protected:
    static constexpr const char* ME = "u-me";
    static constexpr const char* OPP = "u-opp";
    void TearDown() override {
        GomokuOnline::Opponent = OnlinePlayer{};
        GomokuOnline::ClearChatHistory();
        ResizeTest::TearDown();
    }
    template <class M>
    void Deliver(M message) {
        receiver->OnHandleMessage(message);
        RunFrames(1);
    }
    void Ready(const std::string& who, bool both) {
        Pexa::ReadyResponse r;
        r.ResponseCode = 1;
        r.UserId = who;
        r.IsReadyToPlay = both ? 1 : 0;
        r.UserIdTurnFirst = both ? ME : "";
        Deliver(r);
    }
    void Turn(const std::string& who, int x, int y) {
        Pexa::TurnResponse t;
        t.ResponseCode = Pexa::TurnResponse::TURN_NORMAL;
        t.UserId = who;
        t.TurnX = static_cast<std::uint8_t>(x);
        t.TurnY = static_cast<std::uint8_t>(y);
        Deliver(t);
    }
    void OpenRoomMidMatch() {
        GomokuOnline::Me = OnlinePlayer{ME, "Alice", 0, "VN", false};
        GomokuOnline::Opponent = OnlinePlayer{};
        GomokuOnline::ClearChatHistory();
        StartScene(ChessMode::Online);
        receiver = platform::FindObjectOfType<GameReceiver>();
        ASSERT_NE(receiver, nullptr);
        room = receiver->game;
        Pexa::MatchRoomResponse m;
        m.ResponseCode = Pexa::MatchRoomResponse::MATCHED_OPPONENT;
        m.MeChess = 1;
        m.OpponentId = OPP;
        m.OpponentName = "Bob";
        m.OpponentCountryCode = "US";
        Deliver(m);
        room->OnUserReadyButton();
        Ready(ME, false);
        Ready(OPP, true);
        ASSERT_EQ(room->State(), GameScreen::RoomState::Playing);
        RunSeconds(1.1);  // the first game's board opens one second after the start
        Turn(ME, 7, 7);
        Turn(OPP, 8, 8);
        room->OnChatButton();
        room->oppBalloon->AddMessage("Nice move, but watch the diagonal");
        RunSeconds(0.2);  // the transcript fits its text a moment after it shows
        ASSERT_TRUE(room->chatScrollview->ActiveInHierarchy());
    }
    // Where every shown box of the HUD (panels, bar and room) is on the screen; the turn
    // flash pulses, so its size depends on the moment.
    static std::map<std::string, platform::Rect> HudBoxes() {
        std::map<std::string, platform::Rect> boxes;
        for (const platform::UiBox& box : platform::InspectUi())
            if (box.drawn && box.path.rfind("HUD/", 0) == 0 && box.path.find("/Flash") == std::string::npos)
                boxes[box.path] = box.screen;
        return boxes;
    }
    // The boxes of the room turned into this shape against those of one opened in it.
    static void ExpectSameLayout(const std::map<std::string, platform::Rect>& turned,
                                 const std::map<std::string, platform::Rect>& opened) {
        for (const auto& [path, rect] : opened) {
            auto it = turned.find(path);
            if (it == turned.end()) {
                ADD_FAILURE() << path << " is not shown after the turn";
                continue;
            }
            const platform::Rect& t = it->second;
            EXPECT_TRUE(std::fabs(t.x - rect.x) < 1 && std::fabs(t.y - rect.y) < 1 &&
                        std::fabs(t.width - rect.width) < 1 && std::fabs(t.height - rect.height) < 1)
                << path << " at " << t.x << "," << t.y << " " << t.width << "x" << t.height
                << ", opened in this shape at " << rect.x << "," << rect.y << " " << rect.width << "x"
                << rect.height;
        }
        for (const auto& [path, rect] : turned)
            if (!opened.count(path)) ADD_FAILURE() << path << " is shown only after the turn";
    }

    GameReceiver* receiver = nullptr;
    GameScreen* room = nullptr;
};

TEST_F(OnlineResizeTest, RoomTurnedMidMatchIsLaidOutAsOneOpenedInThatShape) {
    std::map<std::string, platform::Rect> opened[2];
    const int shapes[2][2] = {{1334, 750}, {750, 1334}};
    for (int i = 0; i < 2; ++i) {
        UseScreen(shapes[i][0], shapes[i][1]);
        ASSERT_NO_FATAL_FAILURE(OpenRoomMidMatch());
        opened[i] = HudBoxes();
    }

    // Now in portrait: turned to landscape and back, the options dialog open meanwhile.
    Ui()->OnSettingButton();
    RunFrames(2);
    ASSERT_TRUE(IsShown("Dialogs/OptionsDialog"));
    for (int i = 0; i < 2; ++i) {
        const int w = shapes[i][0], h = shapes[i][1];
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Resize(w, h);
        EXPECT_EQ(room->State(), GameScreen::RoomState::Playing) << "the match goes on";
        EXPECT_EQ(StoneCount(), 2);
        EXPECT_EQ(StoneAt(7, 7), 1);
        EXPECT_EQ(StoneAt(8, 8), 2);
        EXPECT_TRUE(IsShown("Dialogs/OptionsDialog")) << "the dialog stays open";
        EXPECT_TRUE(room->chatScrollview->ActiveInHierarchy()) << "the chat panel stays open";
        EXPECT_EQ(room->oppBalloon->Shown(), "Nice move, but watch the diagonal");
        ExpectSameLayout(HudBoxes(), opened[i]);
        for (const std::string& fault : layout_checks::Check({"online room turned", {"HUD/"}, {}}))
            ADD_FAILURE() << fault;
    }
}

}  // namespace
