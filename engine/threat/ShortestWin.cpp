#include "engine/threat/ShortestWin.h"

#include <algorithm>
#include <cstdlib>

namespace gomoku {
namespace {

// Strongest threats first, then by the crossing's value.
void SortByThreat(const Board& board, Color a, std::vector<Pos>& moves) {
    std::stable_sort(moves.begin(), moves.end(), [&](Pos x, Pos y) {
        Threat tx = board.ThreatAt(a, x), ty = board.ThreatAt(a, y);
        if (tx != ty) return tx > ty;
        return board.ValueAt(a, x) + board.ValueAt(Opponent(a), x) >
               board.ValueAt(a, y) + board.ValueAt(Opponent(a), y);
    });
}

}  // namespace

ShortestWin::ShortestWin(Board& board, const std::atomic<bool>* stop, Clock::time_point deadline)
    : board(board), stop(stop), deadline(deadline) {}

bool ShortestWin::OutOfBudget() {
    if (aborted) return true;
    ++totalNodes;
    if (++nodes > budget) aborted = true;
    if ((nodes & 255) == 0) {
        if (stop && stop->load(std::memory_order_relaxed)) aborted = true;
        if (deadline != Clock::time_point::max() && Clock::now() >= deadline) aborted = true;
    }
    return aborted;
}

void ShortestWin::Attacks(Color a, bool fours, std::vector<Pos>& out) const {
    out.clear();
    board.ForEachThreat(a, fours, [&](Pos q) { out.push_back(q); });
    SortByThreat(board, a, out);
}

void ShortestWin::Defences(Color a, std::vector<Pos>& out) const {
    Color d = Opponent(a);
    // A stone changes the shapes only of crossings within four along its lines: a reply that
    // leaves one of the attacker's open-four crossings untouched lets that open four through.
    std::vector<Pos> openFours;
    board.ForEachThreat(a, true, [&](Pos q) {
        if (board.ThreatAt(a, q) == T_FLEX4) openFours.push_back(q);
    });
    auto touchesAll = [&](Pos q) {
        for (Pos f : openFours) {
            int dx = std::abs(PosX(q) - PosX(f)), dy = std::abs(PosY(q) - PosY(f));
            bool aligned = dx == 0 || dy == 0 || dx == dy;
            if (!aligned || std::max(dx, dy) > 4) return false;
        }
        return true;
    };
    out.clear();
    board.ForEachThreat(a, true, [&](Pos q) {
        if (board.ThreatAt(d, q) >= T_B4 || touchesAll(q)) out.push_back(q);
    });
    board.ForEachThreat(d, true, [&](Pos q) {
        if (board.ThreatAt(a, q) < T_B4) out.push_back(q);  // a four of our own always forces
    });
    SortByThreat(board, a, out);
}

// `a` to move: can it make five with at most `stones` more of its stones?
bool ShortestWin::Wins(Color a, int stones) {
    Color d = Opponent(a);
    if (stones <= 0) return false;
    if (board.ThreatCount(a, T_FIVE)) return true;
    if (stones == 1) return false;
    int defenderFives = board.ThreatCount(d, T_FIVE);
    if (defenderFives >= 2) return false;
    if (defenderFives == 0 && board.ThreatCount(a, T_FLEX4)) return true;
    if (OutOfBudget()) return false;
    // The same stones are asked about for either side as attacker: the key tells them apart.
    uint64_t key = board.Hash() ^ (a == WHITE ? Board::ZobristKey(WHITE, 0) : 0);
    FailEntry& cached = (*failCache)[key & (FAIL_CACHE_SIZE - 1)];
    if (cached.key == key && cached.stones >= stones) return false;

    std::vector<Pos> moves;
    if (defenderFives == 1)
        moves.push_back(board.FindThreat(d, T_FIVE));  // the block is forced
    else
        Attacks(a, foursOnly || stones < 3, moves);  // a three needs two more stones after it
    for (Pos m : moves) {
        board.Play(m, a);
        bool win = Holds(a, stones - 1);
        board.Undo();
        if (win) return true;
        if (aborted) return false;
    }
    cached = {key, stones};
    return false;
}

// The defender to move: does `a` still make five with at most `stones` stones whatever it does?
bool ShortestWin::Holds(Color a, int stones) {
    Color d = Opponent(a);
    if (board.ThreatCount(d, T_FIVE)) return false;  // the defender makes five first
    int attackerFives = board.ThreatCount(a, T_FIVE);
    if (attackerFives >= 2) return stones >= 1;
    if (attackerFives == 1) {
        board.Play(board.FindThreat(a, T_FIVE), d);
        bool win = Wins(a, stones);
        board.Undo();
        return win;
    }
    // Without a threat to answer the defender plays where it likes.
    if (stones < 2 || board.ThreatCount(a, T_FLEX4) == 0) return false;
    if (OutOfBudget()) return false;
    std::vector<Pos> defences;
    Defences(a, defences);
    for (Pos q : defences) {
        board.Play(q, d);
        bool win = Wins(a, stones);
        board.Undo();
        if (!win || aborted) return false;
    }
    return true;
}

void ShortestWin::Begin(Threats threats, uint64_t nodeBudget) {
    nodes = 0;
    budget = nodeBudget;
    aborted = false;
    foursOnly = threats == Threats::FOURS;
    failCache = &failCaches[foursOnly ? 0 : 1];
    if (failCache->empty()) failCache->assign(FAIL_CACHE_SIZE, {0, 0});
}

int ShortestWin::Find(Color attacker, Threats threats, int maxStones, uint64_t nodeBudget) {
    Begin(threats, nodeBudget);
    // Deepening by one stone at a time makes the first win found the shortest.
    for (int n = 1; n <= maxStones && !aborted; ++n)
        if (Wins(attacker, n)) return aborted ? 0 : n;
    return 0;
}

std::vector<Pos> ShortestWin::Line(Color attacker, Threats threats, int stones, uint64_t nodeBudget) {
    Begin(threats, nodeBudget);
    Color a = attacker, d = Opponent(attacker);
    std::vector<Pos> line;
    auto give_up = [&] {
        for (size_t i = 0; i < line.size(); ++i) board.Undo();
        return std::vector<Pos>{};
    };
    std::vector<Pos> moves;
    while (stones > 0) {
        // The attacker's stone: the five, or the first move that keeps the count.
        Pos move = board.FindThreat(a, T_FIVE);
        if (move == NO_POS) {
            int defenderFives = board.ThreatCount(d, T_FIVE);
            if (defenderFives == 1)
                moves.assign(1, board.FindThreat(d, T_FIVE));
            else if (defenderFives == 0 && board.ThreatCount(a, T_FLEX4) && stones == 2)
                moves.assign(1, board.FindThreat(a, T_FLEX4));
            else
                Attacks(a, foursOnly || stones < 3, moves);
            for (Pos m : moves) {
                board.Play(m, a);
                bool keeps = Holds(a, stones - 1);
                board.Undo();
                if (keeps) {
                    move = m;
                    break;
                }
                if (aborted) return give_up();
            }
        }
        if (move == NO_POS) return give_up();
        board.Play(move, a);
        line.push_back(move);
        --stones;
        if (board.LastMoveWon()) break;

        // The defender's stone: the reply after which the attacker needs the most stones.
        if (board.ThreatCount(a, T_FIVE))
            moves.assign(1, board.FindThreat(a, T_FIVE));  // one five is blocked; with two, any
        else
            Defences(a, moves);
        Pos reply = NO_POS;
        int longest = -1;
        for (Pos q : moves) {
            board.Play(q, d);
            int need = 0;
            while (need < stones && !Wins(a, need + 1) && !aborted) ++need;
            ++need;
            board.Undo();
            if (aborted) return give_up();
            if (need > longest) {
                longest = need;
                reply = q;
            }
        }
        if (reply == NO_POS) {
            // No stone stops every open four: block one, and the other wins in two.
            reply = board.FindThreat(a, T_FLEX4);
            if (reply == NO_POS) return give_up();
            longest = 2;
        }
        board.Play(reply, d);
        line.push_back(reply);
        stones = std::min(stones, longest);
    }
    for (size_t i = 0; i < line.size(); ++i) board.Undo();
    return line;
}

}  // namespace gomoku
