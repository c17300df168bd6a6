#pragma once
// Root defence against the opponent's forced wins by fours and threes. When
// the opponent, given a free move, would win by a threat sequence, every root
// move after which it still wins loses. A cheap check of every move drops
// those refuted at once; the moves the main search then prefers are checked
// further, each once, with growing budgets. The threat search's wins are
// sound, so a dropped move does lose; a move it cannot refute is kept.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

#include "engine/board/Board.h"
#include "engine/search/Search.h"
#include "engine/threat/ThreatSearch.h"

namespace gomoku {

struct ThreatDefenceLimits {
    int vctDepth = 8;           // threats of the opponent's, as in the root's own search for wins
    int vcfDepth = 12;          // continuous fours inside it
    uint64_t passNodes = 0;     // the search for the opponent's win if we passed
    uint64_t moveNodes = 0;     // each root move's first check
    uint64_t maxMoveNodes = 0;  // the largest budget a preferred move's check grows to
};

class ThreatDefence {
public:
    using Clock = std::chrono::steady_clock;

    ThreatDefence(Board& board, Color me, const std::atomic<bool>* stop, const ThreatDefenceLimits& limits)
        : board(board), me(me), stop(stop), limits(limits), threats(board, stop) {
        threats.KeepCaches(true);  // the pass and every move's check share one root
    }

    // Looks for the opponent's win if we passed; if there is one, checks every root move
    // within the first budget and drops (order kept) those proven lost, unless none is left.
    // True when the opponent has such a win and some move may stop it: the later checks matter.
    bool Start(std::vector<RootMove>& rootMoves, Clock::time_point passDeadline, Clock::time_point deadline);
    // Checks `move` further, up to the largest budget or the deadline, unless it was already
    // resolved; true when it is proven lost (the caller drops it).
    bool Refutes(Pos move, Clock::time_point deadline);

    uint64_t Nodes() const { return nodes; }

private:
    enum class State { OPEN, SAFE, LOST };  // OPEN: the budget so far ran out
    struct Check {
        Pos move;
        State state;
        uint64_t budget;  // of the last check that ran to its end
    };
    // One check of `c` within `budget`; false when the deadline or the stop flag ended it.
    bool Run(Check& c, uint64_t budget, Clock::time_point deadline);

    Board& board;
    Color me;
    const std::atomic<bool>* stop;
    ThreatDefenceLimits limits;
    ThreatSearch threats;
    int passDepth = 1;  // our extra stone never helps the opponent: no move's refutation is shorter
    std::vector<Check> checks;
    uint64_t nodes = 0;
};

}  // namespace gomoku
