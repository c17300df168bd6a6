#pragma once
// The game scene is built in parts: the board world (camera, board, stones), the HUD, the
// dialogs. Each part returns the references that the wiring in GameScene.cpp hands out.
#include "board/BoardManager.h"
#include "board/CameraConfig.h"
#include "board/HintAdvisor.h"
#include "board/ReviewController.h"
#include "board/ScaleEffects.h"
#include "board/UIMatchReviewBar.h"
#include "match/SelectOpponentDialog.h"
#include "match/UIGameBar.h"
#include "match/UIManager.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Canvas.h"

namespace game_scene {

// Screen shape the layout is made for.
struct Layout {
    bool landscape = false;
    bool online = false;        // the online room: eight bar buttons (restart hidden)
    float canvasHeight = 1334;  // canvas units (the canvas is 750 wide)
    float bannerReserve = 0;    // canvas units the advert banner takes (or keeps) at the bottom
    float boardHalfHeight = 0;  // portrait: half the board's height on the canvas at the start size
    // Portrait: the bottom bar and the player panel beneath the board. Short screens (tablets)
    // get a lower bar and panel so that the board's first row stays free to tap.
    float barHeight = 128;
    float panelHeight = 124;
    float avatarSize = 104;
    // Landscape: the side column's panels, stacked on the bottom bar.
    float landBarHeight = 72;  // two rows of buttons in the online room
    float landPanelHeight = 136;
    float landAvatarSize = 72;
    float landPlayerY = 190;
};
Layout CurrentLayout();

struct BoardWorld {
    BoardManager* board = nullptr;
    CameraConfig* cameraConfig = nullptr;
};
// Camera, board picture and collider, stone templates, last-move mark.
BoardWorld BuildBoardWorld(const Layout& layout);

class ResultCard;
struct Hud {
    OpponentView me, opponent;
    platform::Text *winText = nullptr, *lostText = nullptr, *drawText = nullptr;
    platform::GameObject* resultObject = nullptr;
    std::vector<platform::Button*> bottomButton;
    UIGameBar* gameBar = nullptr;
    UIMatchReviewBar* reviewBar = nullptr;
    ReviewController* review = nullptr;  // HUD/Review: the analysis review (and its ghost numbers)
    HintAdvisor* hint = nullptr;         // HUD/Hint (single player)
    ResultCard* resultCard = nullptr;    // HUD/ResultCard: the result over the board
};
// Background, player panels, bottom bar, result labels, review bar, review and hint.
Hud BuildHud(const Layout& layout, UIManager* controller, platform::Canvas* canvas);

// The review bar's height for this layout; its place (and its resting rectangle's, and where
// it slides in from), clear of the player panels; and the part of the canvas the stones keep
// to while it shows (ReviewController::stonesBand).
float ReviewBarHeight(const Layout& layout);
void PlaceReviewBar(const Layout& layout, platform::RectTransform* barRect, platform::RectTransform* rest,
                    UIMatchReviewBar* bar);
struct ReviewBoardFit {
    platform::Rect stones;
};
ReviewBoardFit ReviewBoardPlace(const Layout& layout);
// The review bar's contents (ReviewPanel.cpp): caption, curve, Analyse and progress, mark and
// detail lines, line toggle, step, replay and next buttons, wired to `review`.
void BuildReviewPanel(const Layout& layout, platform::RectTransform* barRect, UIMatchReviewBar* bar,
                      ReviewController* review);
// The same contents laid out again for another screen shape (a resize).
void PlaceReviewPanel(const Layout& layout, platform::RectTransform* barRect);

// The online room's controls over the HUD and its controller (GameScreen, on the HUD canvas).
}  // namespace game_scene
class GameScreen;
namespace game_scene {
GameScreen* BuildOnlineRoom(const Layout& layout, const Hud& hud, platform::Canvas* hudCanvas,
                            platform::Transform* dialogs);

// The opponent picker (inactive until shown).
SelectOpponentDialog* BuildOpponentPicker(platform::Transform* canvas);

// Scripted-driver commands and properties of the game scene (registered once).
void RegisterScriptCommands();
// Those of the analysis review and the hint (ReviewScriptCommands.cpp).
void RegisterReviewScriptCommands();
// Screen pixel of a board crossing through the board camera.
platform::Vector2 CrossingScreenPoint(const BoardManager& board, int x, int y);

}  // namespace game_scene
