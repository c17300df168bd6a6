// The result card over the board: its titles and faces, the winning line ringed, the points of a
// scored win, its fit on every screen shape and language, and that it holds still at rest.
#include <algorithm>
#include <string>
#include <vector>

#include "data/GameData.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Settings.h"
#include "platform/tasks/TaskScheduler.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "scenes/game/Celebration.h"
#include "scenes/game/GameSceneParts.h"
#include "scenes/game/ResultCard.h"
#include "scenes/game/WinLineMarks.h"
#include "tests/board/GameSceneFixture.h"

namespace {

using game_scene::ResultCard;
using game_scene::WinLineMarks;

class ResultCardTest : public GameSceneTest {
protected:
    ResultCard* Card() const { return platform::FindObjectOfType<ResultCard>(); }
    platform::RectTransform* Face(const char* name) const {
        platform::GameObject* o = platform::SceneManager::FindByPath(std::string("HUD/ResultCard/") + name);
        return o ? o->GetComponent<platform::RectTransform>() : nullptr;
    }
    // Two players: White (the first player) lines up row 7 from x = 3, Black row 9; `whiteWins`
    // chooses who completes five.
    void PlayFive(bool whiteWins) {
        for (int x = 3; x < 7; ++x) {
            Board()->CreateChess(Board()->chessToAction, x, 7, true);
            Board()->CreateChess(Board()->chessToAction, x, 9, true);
        }
        if (!whiteWins) Board()->CreateChess(Board()->chessToAction, 12, 12, true);
        Board()->CreateChess(Board()->chessToAction, 7, whiteWins ? 7 : 9, true);
    }
    void StartTwoPlayerWin(bool whiteWins) {
        GameData::GetData().whoMoveFirst = 2;  // White opens
        StartScene(ChessMode::TwoPlayer);
        RunSeconds(1.1);
        PlayFive(whiteWins);
        ASSERT_TRUE(Board()->isLost);
        RunFrames(1);
    }
};

TEST_F(ResultCardTest, TwoPlayerCardFacesBothPlayersAndRingsTheFive) {
    StartTwoPlayerWin(false);
    ResultCard* card = Card();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->IsShowing());
    // Black (the player across) won: the near face shows the loss, the turned one the win.
    RunFrames(2);
    EXPECT_EQ(card->NearTitle()->GetText(), "You lose");
    EXPECT_EQ(card->AcrossTitle()->GetText(), "You win!");
    EXPECT_TRUE(card->AcrossShown());
    EXPECT_TRUE(card->AcrossTurned());
    EXPECT_FALSE(Ui()->lostText->visible) << "the flat label is no longer drawn over the stones";
    const std::vector<WinLineMarks::Crossing> five = {{3, 9}, {4, 9}, {5, 9}, {6, 9}, {7, 9}};
    EXPECT_EQ(card->Marks()->Crossings(), five);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(IsShown("Board/Stones/WinLine/Ring" + std::to_string(i))) << i;
    EXPECT_FALSE(IsShown("Board/Stones/WinLine/Ring5"));

    // The faces keep clear of the winning row and of each other.
    RunSeconds(0.5);
    platform::Vector2 row9 = game_scene::CrossingScreenPoint(*Board(), 5, 9);
    float ppu = platform::Canvas::Of(card)->ScaleFactor();
    platform::Rect nearRect = Face("Near")->CanvasRect(), acrossRect = Face("Across")->CanvasRect();
    EXPECT_FALSE(row9.y / ppu > nearRect.y && row9.y / ppu < nearRect.y + nearRect.height);
    EXPECT_FALSE(row9.y / ppu > acrossRect.y && row9.y / ppu < acrossRect.y + acrossRect.height);
    EXPECT_LE(nearRect.y + nearRect.height, acrossRect.y);

    // The card leaves with the label; the rings stay on the finished position until it changes.
    RunSeconds(4);
    EXPECT_FALSE(Ui()->lostText->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(card->IsShowing());
    EXPECT_FALSE(IsShown("HUD/ResultCard/Near"));
    EXPECT_TRUE(card->Marks()->IsShown());
    Ui()->NewGame();
    RunFrames(2);
    EXPECT_FALSE(card->Marks()->IsShown()) << "a new game clears the rings";
    EXPECT_FALSE(card->IsShowing());
}

TEST_F(ResultCardTest, ScoredWinShowsThePointsAndOneFace) {
    StartSinglePlayer(4);  // level 8
    Ui()->me.score->SetText("2");
    GameData::GetData().totalScore = 5;
    RunFrames(1);
    Ui()->StartWinEffect();
    RunFrames(2);
    ResultCard* card = Card();
    ASSERT_TRUE(card->IsShowing());
    EXPECT_EQ(card->NearTitle()->GetText(), "You win!");
    EXPECT_FALSE(card->AcrossShown());
    EXPECT_TRUE(IsShown("HUD/ResultCard/Near/Points"));
    auto* points = platform::SceneManager::FindByPath("HUD/ResultCard/Near/Points/Value");
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->GetComponent<platform::Text>()->GetText(), "+24");
    auto* mine = platform::SceneManager::FindByPath("HUD/ResultCard/Near/Tally/FirstCount");
    EXPECT_EQ(mine->GetComponent<platform::Text>()->GetText(), "3");
    EXPECT_TRUE(IsShown("HUD/ResultCard/Celebration"));
    EXPECT_FALSE(card->Marks()->IsShown()) << "no line of five on this board";

    // A loss scores nothing and is not celebrated.
    Ui()->NewGame();
    RunFrames(2);
    Ui()->StartLostEffect();
    RunFrames(2);
    EXPECT_EQ(card->NearTitle()->GetText(), "You lose");
    EXPECT_FALSE(IsShown("HUD/ResultCard/Near/Points"));
    EXPECT_FALSE(IsShown("HUD/ResultCard/Celebration"));

    // Nor is a draw, whose card lights neither counter.
    Ui()->NewGame();
    RunFrames(2);
    Ui()->StartDrawEffect();
    RunFrames(2);
    EXPECT_TRUE(card->IsShowing());
    EXPECT_EQ(card->NearTitle()->GetText(), Ui()->drawText->GetText());
    EXPECT_FALSE(IsShown("HUD/ResultCard/Celebration"));
    auto* first = platform::SceneManager::FindByPath("HUD/ResultCard/Near/Tally/FirstCount");
    auto* second = platform::SceneManager::FindByPath("HUD/ResultCard/Near/Tally/SecondCount");
    EXPECT_EQ(first->GetComponent<platform::Text>()->color.r,
              second->GetComponent<platform::Text>()->color.r);
}

// Once the card has come in, the rings have settled and the confetti is gone, nothing moves
// while the result holds: a window at rest draws nothing.
TEST_F(ResultCardTest, StillAfterItsAnimation) {
    StartTwoPlayerWin(true);
    ResultCard* card = Card();
    EXPECT_TRUE(card->IsAnimating());
    EXPECT_TRUE(platform::TaskScheduler::NextWakeups().nextFrame) << "a window must not sleep mid-animation";
    RunSeconds(game_scene::Celebration::DURATION + 0.1);
    ASSERT_TRUE(Ui()->winText->GetGameObject()->ActiveSelf()) << "the result still holds";
    EXPECT_FALSE(card->IsAnimating());
    EXPECT_FALSE(IsShown("HUD/ResultCard/Celebration"));
    EXPECT_FALSE(platform::TaskScheduler::NextWakeups().nextFrame)
        << "nothing asks for frames while the result holds";
    platform::Vector2 before = Face("Near")->GetAnchoredPosition();
    float alpha = card->NearTitle()->color.a;
    RunFrames(10);
    EXPECT_EQ(Face("Near")->GetAnchoredPosition(), before);
    EXPECT_EQ(card->NearTitle()->color.a, alpha);
}

// Laid out again (a resize, the board moved under it), the card follows the board and keeps
// clear of the winning line, mid-entrance or at rest.
TEST_F(ResultCardTest, LayoutAgainFollowsTheBoard) {
    StartTwoPlayerWin(true);
    ResultCard* card = Card();
    RunSeconds(0.5);
    platform::Transform* camera = Board()->gameCamera->GetTransform();
    camera->localPosition.x += 1.5f;  // the board now lies left of where it was
    card->Layout({750, 1334});
    platform::Canvas* canvas = platform::Canvas::Of(card);
    float ppu = canvas->ScaleFactor();
    platform::Vector2 left = game_scene::CrossingScreenPoint(*Board(), 0, 7) / ppu;
    platform::Vector2 right = game_scene::CrossingScreenPoint(*Board(), 14, 7) / ppu;
    float cell = (right.x - left.x) / 14;
    // The part of the board on screen, its picture reaching a cell past the outer crossings.
    float from = std::max(0.0f, left.x - cell), to = std::min(canvas->CanvasSize().x, right.x + cell);
    platform::Rect nearRect = Face("Near")->CanvasRect();
    EXPECT_NEAR(nearRect.Center().x, (from + to) / 2, 1) << "centred on the board as it now lies";
    EXPECT_GE(nearRect.x, 0);
    EXPECT_TRUE(left.y < nearRect.y || left.y > nearRect.y + nearRect.height) << "the line stays clear";

    // A view that changes by itself (the camera laid out again, a pan) is followed too.
    camera->localPosition.x -= 1.5f;
    RunFrames(1);
    left = game_scene::CrossingScreenPoint(*Board(), 0, 7) / ppu;
    right = game_scene::CrossingScreenPoint(*Board(), 14, 7) / ppu;
    from = std::max(0.0f, left.x - cell), to = std::min(canvas->CanvasSize().x, right.x + cell);
    EXPECT_NEAR(Face("Near")->CanvasRect().Center().x, (from + to) / 2, 1);
}

// Every screen shape and language: both faces inside the screen, and each title on one line
// inside its ribbon (Russian and Vietnamese are the longest).
TEST_F(ResultCardTest, FitsEveryScreenAndLanguage) {
    struct Shape {
        int w, h;
    };
    const Shape shapes[] = {{750, 1334}, {1334, 750}, {768, 1024}, {1080, 2340}, {1024, 768}, {2340, 1080}};
    const char* languages[] = {"en", "ru", "jp", "kr", "cn", "tw", "vi"};
    for (const Shape& shape : shapes)
        for (const char* language : languages) {
            SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h) + " " + language);
            TearDown();
            SetUp();
            UseScreen(shape.w, shape.h);
            platform::Settings::SetString("lang", language);
            StartTwoPlayerWin(true);
            RunSeconds(0.6);
            ResultCard* card = Card();
            ASSERT_TRUE(card->IsShowing());
            platform::Canvas* canvas = platform::Canvas::Of(card);
            const platform::Vector2 screen = canvas->CanvasSize();
            const float ppu = canvas->ScaleFactor();
            for (const char* name : {"Near", "Across"}) {
                platform::Rect r = Face(name)->CanvasRect();
                EXPECT_GE(r.x, 0) << name;
                EXPECT_GE(r.y, 0) << name;
                EXPECT_LE(r.x + r.width, screen.x + 0.5f) << name;
                EXPECT_LE(r.y + r.height, screen.y + 0.5f) << name;
            }
            for (const platform::Text* title : {card->NearTitle(), card->AcrossTitle()}) {
                ASSERT_FALSE(title->GetText().empty());
                if (std::string(language) != "en") EXPECT_NE(title->GetText().substr(0, 3), "You");
                float drawn = ppu * Face("Near")->GetTransform()->localScale.y;
                const platform::TextLayout& layout = title->Layout(drawn);
                platform::Vector2 box = title->GetRect()->GetSize();
                EXPECT_EQ(layout.lines.size(), 1u) << title->GetText();
                EXPECT_LE(layout.width, box.x * drawn + 1) << title->GetText();
                EXPECT_LE(layout.height, box.y * drawn + 1) << title->GetText();
            }
        }
}

}  // namespace
