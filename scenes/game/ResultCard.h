#pragma once
// The result of a match as a card over the board: a ribbon with the result's title, the win
// counters after the game (the side that gained lit in amber) and, for a scored win, the
// points gained; the stones of the winning line ringed on the board; a short celebration
// on a win. In two-player mode the card has a second face turned to the player across the
// device. The card slides and fades in, holds, and fades out with the controller's result
// label: the controller (UIManager) keeps timing the result with its labels, which stay in
// place, undrawn, as the result's state; this card only shows it.
//
// Paths: HUD/ResultCard/{Celebration, Near, Across}, each face with {Shadow, Panel, Ribbon,
// Title, Tally/{FirstStone, FirstCount, Dash, SecondCount, SecondStone}, Points/{Star, Value}};
// Board/Stones/WinLine/Ring0 … (WinLineMarks). Script properties on HUD/ResultCard: cardShowing,
// winLine ("x y,x y,…" or ""), acrossTurned.
#include <string>
#include <utility>
#include <vector>

#include "match/OpponentView.h"
#include "platform/scene/Component.h"
#include "platform/tasks/Task.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class BoardManager;
class Chess;

namespace game_scene {

class Celebration;
class WinLineMarks;

class ResultCard : public platform::Component {
public:
    static constexpr float ENTRANCE_SECONDS = 0.3f;
    static constexpr float DESIGN_WIDTH =
        600;                                   // the ribbon, the card's widest part (canvas units at scale 1)
    static constexpr float FACE_HEIGHT = 222;  // a face with its shadow and ribbon
    static constexpr float FACE_GAP = 28;      // two-player: between the faces
    static constexpr float MARGIN = 14;        // kept free along the board's and the HUD's edges
    static constexpr float MIN_SCALE = 0.42f;

    struct Sources {
        // The controller's result labels: which is active, its text and its fade time the card.
        platform::Text* winText = nullptr;
        platform::Text* lostText = nullptr;
        platform::Text* drawText = nullptr;
        OpponentView me, opponent;  // the counters, and the stone icons beside the names
        // Parts of the HUD the card keeps clear of (the player panels, the bottom bar).
        std::vector<platform::RectTransform*> keepClear;
    };
    // The card layer over the whole HUD (HUD/ResultCard).
    static ResultCard* Build(platform::Transform* hud, const Sources& sources);
    // The board whose winning line is ringed and over which the card lies (its rings are built).
    void AttachBoard(BoardManager* boardManager);

    // Fits the card to the screen (pixels) and the board as it now lies; called again on a
    // resize (the card also notices one by itself).
    void Layout(platform::Vector2 screenSize);

    bool IsShowing() const { return showing; }
    const platform::Text* NearTitle() const { return near.title; }
    const platform::Text* AcrossTitle() const { return across.title; }
    bool AcrossShown() const;
    bool AcrossTurned() const;
    const WinLineMarks* Marks() const { return marks; }
    // Whether anything of the result still moves (the entrance, the rings, the confetti).
    bool IsAnimating() const;

protected:
    void LateUpdate() override;

private:
    enum class Kind { Won, Lost, Draw };
    struct Face {
        platform::RectTransform* root = nullptr;
        platform::Image* ribbon = nullptr;
        platform::Text* title = nullptr;
        platform::RectTransform* tally = nullptr;
        platform::Image *firstStone = nullptr, *secondStone = nullptr;
        platform::Text *firstCount = nullptr, *dash = nullptr, *secondCount = nullptr;
        platform::RectTransform* points = nullptr;
        platform::Text* pointsValue = nullptr;
        // Every graphic with its colour at full opacity: the card fades them together.
        std::vector<std::pair<platform::Graphic*, platform::Color>> graphics;
        platform::Vector2 place;  // resting centre, canvas units
        bool turned = false;      // faces the player across the device
    };
    static Face BuildFace(platform::Transform* parent, const std::string& name, bool turned);
    void Fill(Face& face, const std::string& title, Kind kind, bool firstIsMe, int gained);
    void Begin(platform::Text* main, platform::Text* other);
    // Asks the frame loop for a frame each frame while something of the result moves: a
    // window at rest sleeps, and its frames cost nothing once the result holds still.
    platform::Task _KeepFrames();
    void End();
    void Place();
    void Pose();
    void SetAlpha(Face& face, float alpha);
    platform::Rect FreeArea() const;
    float PixelsPerUnit() const;
    std::pair<size_t, const Chess*> BoardKey() const;
    // Where the board camera stands and how much it shows.
    struct ViewKey {
        float x = 0, y = 0, size = 0;
        bool operator==(const ViewKey&) const = default;
    };
    ViewKey CurrentView() const;

    Sources sources;
    BoardManager* board = nullptr;
    WinLineMarks* marks = nullptr;
    Celebration* celebration = nullptr;
    Face near, across;
    platform::Vector2 laidOutFor;
    ViewKey laidOutView;
    bool showing = false;
    bool twoFaces = false;
    bool leaving = false;  // the controller has begun to fade its label out
    Kind kind = Kind::Draw;
    platform::Text* mainLabel = nullptr;
    float elapsed = 0;
    float peakAlpha = 0;
    float scale = 1;
    int scoreBefore = 0;                        // the running total before this result
    bool wasActive[3] = {false, false, false};  // the labels (win, lost, draw) in the last frame
    float lastAlpha[3] = {0, 0, 0};
    platform::TaskHandle framesTask = 0;  // _KeepFrames while it runs
    std::pair<size_t, const Chess*> shownKey{0, nullptr};
};

}  // namespace game_scene
