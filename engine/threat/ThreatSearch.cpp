#include "engine/threat/ThreatSearch.h"

#include <algorithm>
#include <cstdlib>

namespace gomoku {
namespace {

bool MakesFour(Threat t) {
    return t >= T_B4;
}

// Strongest threats first, then by the crossing's value.
void SortByThreat(const Board& board, Color a, std::vector<Pos>& moves) {
    std::sort(moves.begin(), moves.end(), [&](Pos x, Pos y) {
        Threat tx = board.ThreatAt(a, x), ty = board.ThreatAt(a, y);
        if (tx != ty) return tx > ty;
        return board.ValueAt(a, x) + board.ValueAt(Opponent(a), x) >
               board.ValueAt(a, y) + board.ValueAt(Opponent(a), y);
    });
}

}  // namespace

int ThreatSearch::LineDirection(Pos from, Pos to) {
    int delta = to - from;
    int dx = PosX(to) - PosX(from), dy = PosY(to) - PosY(from);
    int distance = std::max(std::abs(dx), std::abs(dy));
    if (distance == 0 || distance > LOCAL_REACH) return -1;
    for (int d = 0; d < DIRECTIONS; ++d)
        if (delta == distance * DIR[d] || delta == -distance * DIR[d]) return d;
    return -1;
}

bool ThreatSearch::ThreatIsOnLinesOf(Color a, Pos last) const {
    // Each open-four crossing must owe its strength to one line through `last`.
    bool onLines = true;
    board.ForEachThreat(a, true, [&](Pos q) {
        if (board.ThreatAt(a, q) != T_FLEX4) return;
        int dir = LineDirection(last, q);
        if (dir < 0 || board.LinePatternAt(a, q, dir) != P_F4) onLines = false;
        for (int other = 0; other < DIRECTIONS; ++other)
            if (other != dir && board.LinePatternAt(a, q, other) >= P_B4) onLines = false;
    });
    return onLines;
}

bool ThreatSearch::OutOfBudget() {
    if (aborted) return true;
    if (++nodes > budget) aborted = true;
    if ((nodes & 255) == 0) {
        if (stop && stop->load(std::memory_order_relaxed)) aborted = true;
        if (deadline != Clock::time_point::max() && Clock::now() >= deadline) aborted = true;
    }
    return aborted;
}

void ThreatSearch::CollectFours(Color a, std::vector<Pos>& out) const {
    out.clear();
    board.ForEachThreat(a, true, [&](Pos q) { out.push_back(q); });
    SortByThreat(board, a, out);
}

Pos ThreatSearch::FindVcf(Color attacker, int maxDepth, uint64_t nodeBudget) {
    nodes = 0;
    budget = nodeBudget;
    aborted = false;
    Pos first = NO_POS;
    return Vcf(attacker, maxDepth, &first) ? first : NO_POS;
}

Pos ThreatSearch::FindVct(Color attacker, int maxDepth, int vcfDepth, uint64_t nodeBudget, int minDepth) {
    nodes = 0;
    budget = nodeBudget;
    aborted = false;
    vcfDepthInVct = vcfDepth;
    // The caches hold positions of one attacker's: another attacker starts afresh.
    bool keep = keepCaches && attacker == cachedAttacker;
    cachedAttacker = attacker;
    if (failCache.empty() || (!keep && ++generation == 0)) {
        generation = 1;
        failCache.assign(FAIL_CACHE_SIZE, {0, -1, 0});
        vcfFailCache.assign(FAIL_CACHE_SIZE, {0, -1, 0});
        winCache.assign(FAIL_CACHE_SIZE, {0, 0, NO_POS, 0});
    }
    cacheVcf = true;
    attackPath.clear();
    std::fill(std::begin(killers), std::end(killers), NO_POS);
    // Deepening finds short wins before exploring long hopeless lines.
    Pos win = NO_POS;
    for (int depth = std::max(minDepth, 1); depth <= maxDepth && win == NO_POS && !aborted; ++depth) {
        Pos first = NO_POS;
        if (VctAttack(attacker, depth, &first)) {
            win = first;
            winDepth = depth;
        }
    }
    cacheVcf = false;
    return win;
}

ThreatSearch::Outcome ThreatSearch::SettledAtOnce(Color a, Pos* first) {
    if (board.ThreatCount(a, T_FIVE)) {
        *first = board.FindThreat(a, T_FIVE);
        return Outcome::Won;
    }
    int defenderFives = board.ThreatCount(Opponent(a), T_FIVE);
    if (defenderFives >= 2) return Outcome::Lost;
    if (defenderFives == 0 && board.ThreatCount(a, T_FLEX4)) {
        *first = board.FindThreat(a, T_FLEX4);
        return Outcome::Won;
    }
    return Outcome::Open;
}

bool ThreatSearch::Vcf(Color a, int depth, Pos* first) {
    Color d = Opponent(a);
    if (Outcome settled = SettledAtOnce(a, first); settled != Outcome::Open) return settled == Outcome::Won;
    int defenderFives = board.ThreatCount(d, T_FIVE);
    if (depth <= 0 || OutOfBudget()) return false;
    FailEntry* cached = nullptr;
    if (cacheVcf) {
        cached = &vcfFailCache[board.Hash() & (FAIL_CACHE_SIZE - 1)];
        if (IsCachedFail(*cached, depth)) return false;
    }

    std::vector<Pos> moves;
    if (defenderFives == 1) {
        // The defender's four must be blocked, and the block must be a four too.
        Pos block = board.FindThreat(d, T_FIVE);
        if (!MakesFour(board.ThreatAt(a, block))) return false;
        moves.push_back(block);
    } else {
        CollectFours(a, moves);
    }

    for (Pos m : moves) {
        board.Play(m, a);
        bool win = board.ThreatCount(a, T_FIVE) >= 2;  // two ways to five: unstoppable
        if (!win) {
            Pos block = board.FindThreatNear(a, T_FIVE, m);
            if (block != NO_POS) {
                board.Play(block, d);
                Pos ignored;
                win = !board.LastMoveWon() && Vcf(a, depth - 1, &ignored);
                board.Undo();
            }
        }
        board.Undo();
        if (win) {
            *first = m;
            return true;
        }
        if (aborted) return false;
    }
    if (cached) *cached = {board.Hash(), depth, generation};
    return false;
}

bool ThreatSearch::VctAttack(Color a, int depth, Pos* first) {
    Color d = Opponent(a);
    if (Outcome settled = SettledAtOnce(a, first); settled != Outcome::Open) return settled == Outcome::Won;
    int defenderFives = board.ThreatCount(d, T_FIVE);
    if (OutOfBudget()) return false;
    if (Vcf(a, vcfDepthInVct, first)) return true;
    if (depth <= 0 || aborted) return false;
    FailEntry& cached = failCache[board.Hash() & (FAIL_CACHE_SIZE - 1)];
    if (IsCachedFail(cached, depth)) return false;
    WinEntry& won = winCache[board.Hash() & (FAIL_CACHE_SIZE - 1)];
    if (won.key == board.Hash() && won.generation == generation && won.depth <= depth) {
        *first = won.move;
        return true;
    }

    std::vector<Pos> moves;
    if (defenderFives == 1) {
        // Blocking is forced; the attack goes on only if the threats it leaves still win.
        moves.push_back(board.FindThreat(d, T_FIVE));
    } else {
        // After the first threat, only threats on the lines of earlier ones:
        // unrelated threats rarely help, and skipping them only misses wins.
        board.ForEachThreat(a, false, [&](Pos q) {
            bool related = attackPath.empty();
            for (Pos p : attackPath) related = related || LineDirection(p, q) >= 0;
            if (related) moves.push_back(q);
        });
        SortByThreat(board, a, moves);
        size_t ply = std::min(attackPath.size(), KILLER_PLIES - 1);
        auto killer = std::find(moves.begin(), moves.end(), killers[ply]);
        if (killer != moves.end()) std::rotate(moves.begin(), killer, killer + 1);
    }
    for (Pos m : moves) {
        board.Play(m, a);
        attackPath.push_back(m);
        bool win = VctDefend(a, depth - 1);
        attackPath.pop_back();
        board.Undo();
        if (win) {
            *first = m;
            killers[std::min(attackPath.size(), KILLER_PLIES - 1)] = m;
            won = {board.Hash(), int16_t(depth), m, generation};
            return true;
        }
        if (aborted) return false;
    }
    cached = {board.Hash(), depth, generation};
    return false;
}

bool ThreatSearch::VctDefend(Color a, int depth) {
    Color d = Opponent(a);
    if (board.ThreatCount(d, T_FIVE)) return false;  // the defender wins first
    int attackerFives = board.ThreatCount(a, T_FIVE);
    if (attackerFives >= 2) return true;
    if (OutOfBudget()) return false;
    Pos ignored;
    if (attackerFives == 1) {
        board.Play(board.FindThreat(a, T_FIVE), d);
        bool win = VctAttack(a, depth, &ignored);
        board.Undo();
        return win;
    }
    if (board.ThreatCount(a, T_FLEX4) == 0) return false;  // no threat left to answer

    // Every crossing where the attacker would make a four, plus the defender's
    // own fours. When the threat lies on the lines of the attacker's last stone
    // only, stopping it takes a stone on those lines.
    Pos last = board.LastMove();
    bool local = ThreatIsOnLinesOf(a, last);
    auto blocksAttack = [&](Pos q) {
        return MakesFour(board.ThreatAt(a, q)) && (!local || LineDirection(last, q) >= 0);
    };
    std::vector<Pos> defences;
    board.ForEachThreat(a, true, [&](Pos q) {
        if (blocksAttack(q)) defences.push_back(q);
    });
    board.ForEachThreat(d, true, [&](Pos q) {
        if (!blocksAttack(q)) defences.push_back(q);
    });
    SortByThreat(board, a, defences);
    for (Pos q : defences) {
        board.Play(q, d);
        bool win = VctAttack(a, depth, &ignored);
        board.Undo();
        if (!win) return false;
    }
    return !aborted;
}

}  // namespace gomoku
