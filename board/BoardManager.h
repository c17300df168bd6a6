#pragma once
// The game board of the game scene: the 15 × 15 stones, the moves in play order, whose turn it
// is, and whether play is held (isPause) or over (isLost). Every stone of every mode is put down
// by CreateChess. Offline, every stone is reported to the engine and its verdict ends the match.
//
// Split over files by concern: BoardManager.cpp (state, moves, start, save), BoardInput.cpp
// (touches, preview stones), ComputerTurn.cpp (the computer's move), BoardReview.cpp (replay).
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

#include "board/Chess.h"
#include "board/ChessTypes.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Component.h"

class BoardManager : public platform::Component {
public:
    static constexpr int BOARD_SIZE = 15;
    static constexpr float SPACE = 0.5f;
    static constexpr float DELTA = 3.5f;
    static constexpr int LAYER_CHESS_NORMAL = 1;
    static constexpr int LAYER_MOVING_CHESS = 10;
    // The held-finger preview: the stone to be placed, its own skin, half seen through.
    static constexpr float PREVIEW_ALPHA = 0.6f;
    static constexpr int LAYER_SELECT_SIGNAL = 11;
    static constexpr float WEAK_MOVE_DELAY = 0.8f;    // seconds before a weak computer move
    static constexpr float STRONG_MOVE_DELAY = 1.0f;  // seconds of disabled HUD before a search
    static constexpr int MAX_MAIN_THREAD_LEVEL = 3;   // levels above run on the worker thread
    static constexpr float PAN_THRESHOLD = 5;         // pixels per frame that make a drag a pan
    static constexpr float TAP_TOLERANCE = 3;         // pixels a re-press may move and still confirm
    static constexpr float PINCH_DIVISOR = 40;
    // No move waiting in staticAIMove. No packed crossing is negative, so (0, 0) = 0 is a move.
    static constexpr std::int32_t AI_MOVE_NONE = INT32_MIN;

    static inline ChessMode chessMode = ChessMode::SinglePlayer;
    static inline BoardManager* instance = nullptr;
    static inline std::atomic<std::int32_t> staticAIMove{AI_MOVE_NONE};

    using Matrix = std::array<std::array<Chess*, BOARD_SIZE>, BOARD_SIZE>;

    platform::Camera* gameCamera = nullptr;
    platform::SpriteRenderer* boardSprite = nullptr;
    std::vector<platform::SpritePtr> BoardSprite;
    Matrix ChessMatrix{};       // [y][x]
    std::vector<Chess*> State;  // play order; back() is the newest stone
    ChessGroup chessToAction = ChessGroup::Red;
    ChessGroup meChess = ChessGroup::Red;
    bool isPause = false;
    bool isLost = false;
    platform::GameObject* LastMoveMark = nullptr;
    ChessGroup whoMoveFirst = ChessGroup::Red;
    Chess* redChessSampler = nullptr;
    Chess* blueChessSampler = nullptr;
    bool autoSave = true;
    bool isMouseDown = false;
    bool isIgnore = false;
    int touchBalance = 0;
    platform::Vector2 lastPoint;
    platform::GameObject* chessShadowRed = nullptr;
    platform::GameObject* chessShadowBlue = nullptr;
    std::thread thread;
    bool isReviewing = false;
    // Hints asked in this match (reset at each new match); the finished match's record keeps it.
    int hintsUsed = 0;

    // Crossing (x, y) in the stones' local space.
    static platform::Vector3 CrossingPosition(int x, int y) {
        return {x * SPACE - DELTA, y * SPACE - DELTA, 0};
    }
    static bool IsOnBoard(int x, int y) { return x >= 0 && x < BOARD_SIZE && y >= 0 && y < BOARD_SIZE; }
    static bool IsOfflineMode() {
        return chessMode == ChessMode::SinglePlayer || chessMode == ChessMode::TwoPlayer;
    }

    // Moves (BoardManager.cpp).
    void CreateChess(ChessGroup chessGroup, int x, int y, bool isSilent);
    void StartGame(const std::vector<std::int32_t>* fromSave);
    void RestoreState(const std::vector<std::int32_t>& fromSave);
    void StartGameOnline();
    void OnNewNextGame(int engine, int level);
    void WaitToResumeGame();
    void Undo();
    void UndoOnlineMode(int step);
    void SwitchThinking();
    void OnChessSkinChange(int skinId);
    void UpdateBoardSkin();
    // Checks a saved move list: every entry on the board, no crossing twice. Logs the reason.
    static bool IsValidSavedGame(const std::vector<std::int32_t>& fromSave);

    // Computer turn (ComputerTurn.cpp).
    void AIGo();
    static void AIThread();
    // A strong search is running on the worker thread.
    static bool IsSearching() { return searching.load(); }

    // Replay and review (BoardReview.cpp).
    void ReviewMatch();
    // Shows the first `count` stones of the finished match (0..State.size()) and stops a
    // running replay; the last-move mark goes to the newest shown stone.
    void ShowMovesUpTo(int count);
    // Stones shown by the review (all of them outside a review).
    int ShownMoves() const { return shownMoves < 0 ? static_cast<int>(State.size()) : shownMoves; }
    // Puts an opened match on the board, finished: its moves in order, the first mover as
    // `firstMover`, no engine asked. Moves off the board or on a taken crossing end the list.
    void ShowRecordedMatch(const std::vector<std::int32_t>& moves, ChessGroup firstMover);
    // The packed moves in play order, first mover first.
    std::vector<std::int32_t> PackedMoves() const;

    // Input (BoardInput.cpp).
    void CastRay(bool willMove);
    // Maps a point in the board parent's local space to its crossing; nullopt off the board.
    static std::optional<std::pair<int, int>> CrossingAt(platform::Vector2 local);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDisable() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

private:
    platform::Task _WaitToResumeGame(float seconds);
    platform::Task _WaitToNextAI();
    platform::Task _WaitToAIMove();
    platform::Task _RunReviewSequence();
    platform::TaskHandle replayTask = 0;
    int shownMoves = -1;  // -1: every stone (no review position chosen)

    void SaveInterruptedGame();
    void ForgetFinishedMatch();
    void ClearBoard();
    void RemoveNewestStone();
    void PlaceLastMoveMark();
    void PlayStoneSound();
    void HideShadows();
    void CreateChessShadow(ChessGroup chessGroup, int x, int y);
    void HandlePinch();
    void HandlePan(platform::Vector2 delta);
    // Holds the board and tells the player when a match needs the missing engine.
    bool ReportEngineIfMissing();
    // The engine's verdict on the newest stone, or the board's own when the engine is missing.
    bool StoneWins(int x, int y) const;
    void PlaceComputerMove(std::int32_t packed);
    // Waits for the worker thread of the previous strong move and drops its unread answer.
    void RetireWorker();
    // Stops a running search first, then retires its worker; the engine needs NewGame after.
    void StopWorker();
    platform::Transform* StonesParent() const;
    static inline std::atomic<bool> searching{false};
};
