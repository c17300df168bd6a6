#pragma once
// The bridge to the native engine library, libGomokuEngine.so, which keeps the record of the
// offline match, computes the computer's moves and judges wins. The library is opened from the
// executable's folder on first use and each entry point is resolved on its first call. When the
// library or an entry point is missing, that is logged once, calls become no-ops and
// IsAvailable() turns false so that offline play can tell the player.
#include <cstdint>

struct AIMove {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const AIMove&) const = default;
};

// The library's C entry points. Tests hand in their own through AIEngine::UseEntryPoints.
struct EngineEntryPoints {
    std::int32_t (*test)(std::int32_t) = nullptr;
    void (*NewGame)(std::int32_t boardSize, std::int32_t aiType) = nullptr;
    void (*HumanGo)(std::int32_t x, std::int32_t y) = nullptr;
    std::int32_t (*GetMove)(std::int32_t level, std::int32_t time) = nullptr;
    std::int32_t (*IsWin)() = nullptr;
    void (*Undo)() = nullptr;
    void (*Free)() = nullptr;
};

class AIEngine {
public:
    // Written on the main thread only.
    static inline std::int32_t aiType = 0;        // engine kind passed to NewGame
    static inline std::int32_t currentLevel = 0;  // strength passed to GetMove; kept for the run
    static inline std::int32_t currentTime = 0;   // second argument of GetMove

    static constexpr std::int32_t TIME_BUDGET = 20;
    // What GetMove answers when it has no move (no library, no game, full board).
    static constexpr std::int32_t NO_MOVE = -1;

    static void SetEngine(int engine);
    static void InitGame(int boardSize);
    static void SetDifficultyLevel(int AILevel);
    static void HumanMove(int x, int y, bool humanMoveFirst);
    static AIMove GetAIMove();
    static std::int32_t GetAIMoveInt();  // safe on the worker thread
    static AIMove IntToAIMove(std::int32_t move);
    static bool IsFinsh();
    static void MakeUndo();
    static void FreeEngine();

    // The entry points as the board calls them directly.
    static void HumanGo(int x, int y);
    static bool IsWin();
    static void Undo();
    static void Free();

    // True when the library and all six game entry points can be reached (resolves them).
    static bool IsAvailable();

    // Tests: use these functions instead of the library (a null field counts as missing).
    static void UseEntryPoints(const EngineEntryPoints& entryPoints);
    // Back to the library (the default).
    static void UseLibrary();
};
