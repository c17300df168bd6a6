#pragma once
// The fewest stones a side needs to force five by fours and open threes, and the line that
// does it against the longest defence. Unlike ThreatSearch, which only answers whether a
// forced win exists, this counts the attacker's own stones exactly: a five on the next stone
// is 1, an open four to make is 2. The defender's replies are complete (every crossing where
// the attacker would make a four, and every four of the defender's own); any other reply lets
// the attacker make an open four and win in two, never later than a block would.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

#include "engine/board/Board.h"

namespace gomoku {

class ShortestWin {
public:
    using Clock = std::chrono::steady_clock;

    ShortestWin(Board& board, const std::atomic<bool>* stop = nullptr,
                Clock::time_point deadline = Clock::time_point::max());

    // Which of the attacker's threats are tried: fours alone are cheap and reach long wins;
    // fours and open threes find the shorter wins that threes allow.
    enum class Threats { FOURS, FOURS_AND_THREES };

    // With `attacker` to move: the fewest of its stones (at most maxStones) that make five
    // against every defence, or 0 when none is found within the node budget.
    int Find(Color attacker, Threats threats, int maxStones, uint64_t nodeBudget);
    // After Find returned n > 0 with the same threats: the winning line, attacker first, the
    // defender resisting as long as it can, ending with the five. Empty when the budget runs out.
    std::vector<Pos> Line(Color attacker, Threats threats, int stones, uint64_t nodeBudget);

    uint64_t Nodes() const { return totalNodes; }
    bool Aborted() const { return aborted; }

private:
    bool Wins(Color a, int stones);
    bool Holds(Color a, int stones);
    void Defences(Color a, std::vector<Pos>& out) const;
    void Attacks(Color a, bool fours, std::vector<Pos>& out) const;
    void Begin(Threats threats, uint64_t nodeBudget);
    bool OutOfBudget();

    Board& board;
    const std::atomic<bool>* stop;
    Clock::time_point deadline;
    // Attacker positions proven not to win within a number of stones.
    static constexpr size_t FAIL_CACHE_SIZE = 1 << 16;
    struct FailEntry {
        uint64_t key;
        int stones;
    };
    // One cache per kind of threats: a failure by fours alone says nothing about threes.
    std::vector<FailEntry> failCaches[2];
    std::vector<FailEntry>* failCache = nullptr;
    bool foursOnly = true;
    uint64_t nodes = 0;
    uint64_t budget = 0;
    uint64_t totalNodes = 0;
    bool aborted = false;
};

}  // namespace gomoku
