#pragma once
// Threat-space search: forced wins by continuous fours (VCF) and by fours
// and open threes (VCT). The defender's replies are the crossings that can
// stop the threat plus every four of its own, so a win found here is sound.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

#include "engine/board/Board.h"

namespace gomoku {

class ThreatSearch {
public:
    using Clock = std::chrono::steady_clock;

    // The search gives up when `stop` is raised or the deadline passes.
    ThreatSearch(Board& board, const std::atomic<bool>* stop = nullptr,
                 Clock::time_point deadline = Clock::time_point::max())
        : board(board), stop(stop), deadline(deadline) {}

    // First move of a forced win for `attacker` (who is to move), or NO_POS
    // when none is found within the depth and node budget.
    Pos FindVcf(Color attacker, int maxDepth, uint64_t nodeBudget);
    // Deepening starts at `minDepth` threats when the caller knows no shorter win exists.
    Pos FindVct(Color attacker, int maxDepth, int vcfDepth, uint64_t nodeBudget, int minDepth = 1);
    // The threats of the last win FindVct found (its deepening's depth).
    int WinDepth() const { return winDepth; }
    void SetDeadline(Clock::time_point newDeadline) { deadline = newDeadline; }
    // With `keep`, later FindVct calls for the same attacker keep what earlier ones learnt
    // (failed and won positions): for positions that follow from one another, such as one
    // root's moves. A failure learnt on one path may then hide a win found on another.
    void KeepCaches(bool keep) { keepCaches = keep; }

    uint64_t Nodes() const { return nodes; }
    bool Aborted() const { return aborted; }

private:
    // A five of the attacker's, or an open four the defender has no five against, wins at once;
    // two fives of the defender's lose at once; anything else needs searching.
    enum class Outcome { Won, Lost, Open };
    Outcome SettledAtOnce(Color a, Pos* first);
    bool Vcf(Color a, int depth, Pos* first);
    bool VctAttack(Color a, int depth, Pos* first);
    bool VctDefend(Color a, int depth);
    bool OutOfBudget();
    bool ThreatIsOnLinesOf(Color a, Pos last) const;
    // Direction index of the line from `from` to `to` within LOCAL_REACH, or -1.
    static int LineDirection(Pos from, Pos to);
    static constexpr int LOCAL_REACH = 5;
    void CollectFours(Color a, std::vector<Pos>& out) const;

    Board& board;
    const std::atomic<bool>* stop;
    Clock::time_point deadline;
    // Attacker positions already proven not to win within a depth.
    static constexpr size_t FAIL_CACHE_SIZE = 1 << 16;
    struct FailEntry {
        uint64_t key;
        int32_t depth;
        uint32_t generation;  // entries of an earlier FindVct do not count
    };
    bool IsCachedFail(const FailEntry& e, int depth) const {
        return e.key == board.Hash() && e.generation == generation && e.depth >= depth;
    }
    std::vector<FailEntry> failCache;
    // Attacker positions proven won, with the fewest threats the proof needed and its first
    // move: threat sequences commute, so a proof tree meets the same positions many times.
    struct WinEntry {
        uint64_t key;
        int16_t depth;
        Pos move;
        uint32_t generation;
    };
    std::vector<WinEntry> winCache;
    // The same for continuous fours, kept while a VCT runs: its nodes ask
    // the same VCF questions again and again.
    std::vector<FailEntry> vcfFailCache;
    bool cacheVcf = false;
    // Bumped by every FindVct, so one object checks many positions without clearing its caches.
    uint32_t generation = 0;
    bool keepCaches = false;
    Color cachedAttacker = EMPTY;
    std::vector<Pos> attackPath;  // the attacker's threats on the current line
    // The last winning threat at each length of the attack path: the winning threat against
    // one defence usually wins against its siblings too, so it is tried first.
    static constexpr size_t KILLER_PLIES = 64;
    Pos killers[KILLER_PLIES];
    uint64_t nodes = 0;
    uint64_t budget = 0;
    int vcfDepthInVct = 0;
    int winDepth = 0;
    bool aborted = false;
};

}  // namespace gomoku
