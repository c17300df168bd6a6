#pragma once
// Alpha-beta (PVS) with iterative deepening over the board, backed by a
// transposition table, killer and history ordering, and the threat-space
// search for forced wins. The search never prints: it reports through
// SearchCallbacks.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/board/Board.h"
#include "engine/search/MoveGen.h"
#include "engine/search/TranspositionTable.h"

namespace gomoku {

class ThreatDefence;

struct SearchLimits {
    int maxDepth = 64;
    int64_t timeMs = 0;                       // 0: no time limit
    uint64_t maxNodes = 0;                    // 0: no node limit
    const std::atomic<bool>* stop = nullptr;  // raised by another thread to abandon the search
    int vcfDepth = 24;
    uint64_t vcfNodes = 200000;
    int vctDepth = 0;  // 0: no search for wins by threes at the root
    uint64_t vctNodes = 0;
    bool defendVcf = true;   // at the root, keep only moves that stop the opponent's continuous fours
    bool reduceRoot = true;  // search late quiet root moves shallower first, as inside the tree
    // Past this no new iteration starts (see TimeManager); 0: only one expected to end within timeMs.
    int64_t softTimeMs = 0;
    int threads = 1;  // searchers sharing the transposition table (Lazy SMP); 1: this thread alone
    // At the root, when the opponent given a free move wins by fours and threes (found within
    // this many nodes), keep only the moves that stop it; 0: no such check.
    uint64_t defendVctNodes = 0;
};

struct IterationInfo {
    int depth;
    int score;
    Pos best;
    uint64_t nodes;
    int64_t elapsedMs;
};

struct SearchCallbacks {
    std::function<void(const IterationInfo&)> onIteration;
};

struct RootMove {
    Pos move;
    int score;
};

// Why the move was chosen; anything but SEARCH was decided before the main search.
enum class Decision { OPENING, WIN, BLOCK, VCF, VCT, ONLY_MOVE, SEARCH, NO_MOVE };

struct SearchResult {
    Pos best = NO_POS;
    int score = 0;
    int depth = 0;
    uint64_t nodes = 0;        // of the main search, on every thread
    uint64_t threatNodes = 0;  // of the threat searches before the main search
    int64_t elapsedMs = 0;
    Decision decision = Decision::NO_MOVE;
    std::vector<RootMove> rootMoves;  // best first, from the last completed iteration
};

class Search {
public:
    explicit Search(size_t ttBytes = TranspositionTable::MAX_BYTES);
    ~Search();

    // Best move for `me` (to move) on `board`. The board is left as it was.
    SearchResult Think(Board& board, Color me, const SearchLimits& limits,
                       const SearchCallbacks& callbacks = {});
    // Forget everything learnt from earlier positions.
    void Clear();
    // The line the last search expects after `first`: the stored best move of each position
    // in turn, while it is legal, until a five, a repeated position, a missing entry or
    // `maxLength` moves. Starts with `first`; the board is left as it was.
    std::vector<Pos> PrincipalLine(Board& board, Color me, Pos first, int maxLength) const;

    // Static evaluation from the side to move's point of view.
    static int Evaluate(const Board& board, Color me);

    // The history score of a move for `me`: cut-offs it caused, weighted by depth, aged per search.
    int HistoryScore(Color me, Pos m) const { return history[ColorIndex(me)][m]; }
    // History scores never exceed this: reaching it halves them all.
    static constexpr int HISTORY_MAX = 1 << 16;

private:
    static constexpr int MAX_PLY = 96;

    int Pvs(Color me, int depth, int alpha, int beta, int ply);
    void SearchRoot(Color me, MoveSet set, std::vector<RootMove>& rootMoves, SearchResult& result,
                    const SearchCallbacks& callbacks);
    int SearchRootMoves(Color me, MoveSet set, std::vector<RootMove>& rootMoves, int depth, int alpha,
                        int beta, Pos& best);
    void FilterVcfDefences(Color me, std::vector<RootMove>& rootMoves);
    // The root's defence against the opponent's wins by threes (ThreatDefence).
    bool StartVctDefence(Color me, ThreatDefence& defence, std::vector<RootMove>& rootMoves);
    bool DropRefutedBest(std::vector<RootMove>& rootMoves, SearchResult& result);
    void ScoreMoves(Color me, std::vector<Pos>& moves, Pos ttMove, int ply);
    Pos PickNext(std::vector<Pos>& moves, size_t i, int ply);
    void DropQuietMoves(Color me, std::vector<Pos>& moves, size_t from, int ply);
    void AddHistory(Color me, Pos m, int depth);
    void AgeHistory();
    void CheckLimits();
    int64_t ElapsedMs() const;
    std::chrono::steady_clock::time_point Deadline(int percent) const;

    // Lazy SMP (SearchThreads.cpp): helpers search the same root on copies of
    // the board, sharing the table, and only the main thread's result counts.
    class Helpers;
    struct HelpersDeleter {
        void operator()(Helpers* h) const;
    };
    explicit Search(TranspositionTable& shared);
    void StartHelpers(Color me, MoveSet set, const std::vector<RootMove>& rootMoves);
    uint64_t StopHelpers();
    void ResetHelpers();
    void RunHelper(Board position, Color me, MoveSet set, std::vector<RootMove> rootMoves,
                   const SearchLimits& helperLimits);
    std::unique_ptr<Helpers, HelpersDeleter> helpers;
    int depthOffset = 0;  // a helper's iterations run this much deeper than the main thread's

    std::unique_ptr<TranspositionTable> ownTable;  // null in a helper
    TranspositionTable& tt;
    Board* board = nullptr;
    SearchLimits limits;
    std::chrono::steady_clock::time_point start;
    uint64_t nodes = 0;
    uint64_t threatNodes = 0;
    bool stopped = false;
    int extensionPlies = 0;  // forced replies extend lines only below this ply
    // During Think, when the opponent threatens a win by threes; and the time its checks
    // of best moves have spent.
    ThreatDefence* rootDefence = nullptr;
    std::chrono::microseconds defenceChecksTime{};
    Pos killers[MAX_PLY + 1][2];
    int history[2][CELLS];
    std::vector<Pos> moveStack[MAX_PLY + 1];
    std::vector<int> scoreStack[MAX_PLY + 1];
};

}  // namespace gomoku
