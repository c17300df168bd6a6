#pragma once
// The engine API every front end shares (the C entry points, the Gomocup
// brain, the server's bots): one match record, the judge and the search.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <random>

#include "engine/api/Analysis.h"
#include "engine/board/Board.h"
#include "engine/search/Level.h"
#include "engine/search/Search.h"

namespace gomoku {

class Engine {
public:
    static constexpr int DEFAULT_SIZE = 15;

    explicit Engine(int boardSize = DEFAULT_SIZE, size_t ttBytes = TranspositionTable::MAX_BYTES);

    // Sizes outside MIN_SIZE..MAX_SIZE fall back to DEFAULT_SIZE.
    void NewGame(int boardSize);
    int Size() const { return board.Size(); }

    // Adds a stone for the side to move; false (and nothing recorded) when the
    // crossing is off the board or taken.
    bool Play(int x, int y);
    // Adds a stone of a given colour; the side to move becomes its opponent.
    bool Place(int x, int y, Color c);
    // Removes the most recent stone; false when there is none.
    bool Undo();
    // True exactly when the most recent stone made five or more in a row.
    bool IsWin() const { return board.LastMoveWon(); }

    Color SideToMove() const { return toMove; }
    void SetSideToMove(Color c) { toMove = c; }
    const Board& GetBoard() const { return board; }

    // Searches for the side to move without recording the move.
    SearchResult Think(const SearchLimits& limits, const SearchCallbacks& callbacks = {});
    // Chooses a move at `level` (time bounded by timeLimitMs when positive),
    // applying the level's mistakes, and records it. NO_POS on a full board.
    Pos GenerateMove(int level, int64_t timeLimitMs, const std::atomic<bool>* stop = nullptr);
    // Evaluates the current position for the side to move at full strength; records nothing.
    PositionAnalysis Analyse(const AnalysisLimits& limits);

    void Seed(uint64_t seed) { rng.seed(seed); }
    // Searcher threads for level 10's moves (Lazy SMP); weaker levels always search on one.
    void SetSearchThreads(int threads) { searchThreads = std::clamp(threads, 1, MAX_SEARCH_THREADS); }
    static constexpr int MAX_SEARCH_THREADS = 64;

private:
    Pos MaybeMistake(const SearchResult& result, const LevelSettings& settings);

    Board board;
    Search search;
    Color toMove = BLACK;
    int searchThreads = 1;
    std::mt19937_64 rng;
};

}  // namespace gomoku
