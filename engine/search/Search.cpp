#include "engine/search/Search.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/eval/EvalWeights.h"
#include "engine/search/MoveGen.h"
#include "engine/search/ThreatDefence.h"
#include "engine/search/TimeManager.h"
#include "engine/threat/ThreatSearch.h"

namespace gomoku {
namespace {

// Position 0 is a padding cell no stone can take: its key marks the side to move.
uint64_t SideKey(Color me) {
    return me == WHITE ? Board::ZobristKey(WHITE, 0) : 0;
}

// Moves that make a double three, a four-three or better, or take the
// opponent's such crossing, are never pruned or reduced. A plain four may
// be: spending one is rarely urgent, and the block it forces is searched.
bool IsQuiet(const Board& board, Color me, Pos m) {
    Threat mine = board.ThreatAt(me, m), theirs = board.ThreatAt(Opponent(me), m);
    return (mine < T_33 || mine == T_B4) && (theirs < T_33 || theirs == T_B4);
}

// Quiet moves searched per node, by depth; later ones are pruned. Moves
// that make or stop a three or a four are always searched.
int QuietWidth(int depth, bool pvNode) {
    if (pvNode) return 16 + depth;
    return depth <= 1 ? 5 : depth <= 3 ? 6 + 2 * depth : 10;
}

// Late quiet moves are searched shallower, the later and deeper the more.
struct ReductionTable {
    int8_t value[64][64];
    ReductionTable() {
        for (int d = 0; d < 64; ++d)
            for (int i = 0; i < 64; ++i)
                value[d][i] = int8_t(d < 2 || i < 2 ? 0 : 0.4 + std::log(d) * std::log(i) / 1.2);
    }
};
const ReductionTable REDUCTIONS;
// Root moves searched to full depth before late quiet ones are reduced.
constexpr size_t ROOT_FULL_MOVES = 4;
constexpr int KILLER_BONUS = 1 << 20;
// Plies beyond the nominal depth that forced replies may extend a line.
constexpr int EXTENSION_PLIES = 12;
constexpr int TT_MOVE_BONUS = 1 << 22;
// Static cut-offs: at this depth or less a non-PV node whose evaluation beats beta by the
// margin per ply returns at once.
constexpr int FUTILITY_DEPTH = 3;
constexpr int FUTILITY_MARGIN = 150;
// Aspiration windows: from this iteration on the root searches around the last score, the window
// growing by this factor on every fail and opening in full once past the limit.
constexpr int ASPIRATION_DEPTH = 5;
constexpr int ASPIRATION_WINDOW = 80;
constexpr int ASPIRATION_GROWTH = 3;
constexpr int ASPIRATION_LIMIT = 2000;
// Root defences against continuous fours are checked only with this many
// crossings or fewer, and each check is bounded, so the root stays fast.
constexpr uint64_t DEFENCE_VCF_NODES = 4000;
// Shares of the move's time, counted from its start, that the searches
// before the main search may reach.
constexpr int VCF_TIME_PERCENT = 5;
constexpr int VCT_TIME_PERCENT = 12;
constexpr int DEFENCE_TIME_PERCENT = 20;
// The opponent's win by threes if we passed, then every root move's first check of it;
// the later checks of best moves share a part of the move's time between them (a check
// of its own for each best move cost the main search too much depth in 100 ms games).
constexpr int VCT_PASS_TIME_PERCENT = 10;
constexpr int VCT_DEFENCE_TIME_PERCENT = 25;
constexpr int VCT_CHECKS_TIME_PERCENT = 20;
// Each root move's check for the opponent's win by threes starts with this budget and,
// for the moves the search prefers, grows up to the larger one while it stays unresolved.
constexpr uint64_t VCT_DEFENCE_MOVE_NODES = 2000;
constexpr uint64_t VCT_DEFENCE_MAX_MOVE_NODES = 128000;
// Below this much time a move the checks cost more depth than they save (self-play at 100 ms
// per move lost with them, at 1 s it did not), so quick moves go without them.
constexpr int64_t VCT_DEFENCE_MIN_TIME_MS = 500;

ThreatDefenceLimits VctDefenceLimits(const SearchLimits& limits) {
    ThreatDefenceLimits d;
    d.vctDepth = std::max(limits.vctDepth, 1);
    d.vcfDepth = std::min(limits.vcfDepth, 12);
    d.passNodes = limits.defendVctNodes;
    d.moveNodes = VCT_DEFENCE_MOVE_NODES;
    d.maxMoveNodes = VCT_DEFENCE_MAX_MOVE_NODES;
    return d;
}
}  // namespace

Search::Search(size_t ttBytes) : ownTable(std::make_unique<TranspositionTable>(ttBytes)), tt(*ownTable) {
    Clear();
}

void Search::Clear() {
    if (ownTable) {
        tt.Clear();
        ResetHelpers();
    }
    for (auto& k : killers) k[0] = k[1] = NO_POS;
    for (auto& side : history)
        for (int& h : side) h = 0;
}

int Search::Evaluate(const Board& board, Color me) {
    const EvalWeights& w = EVAL_WEIGHTS;
    Color opp = Opponent(me);
    int score = board.EvalPotential(me, true) - board.EvalPotential(opp, false);
    score += me == BLACK ? w.firstMoveEdge : -w.firstMoveEdge;
    // Tempo: threats the side to move can cash in before the opponent's land.
    int oppFours =
        board.ThreatCount(opp, T_B4) + board.ThreatCount(opp, T_43) + board.ThreatCount(opp, T_FLEX4);
    int myFours = board.ThreatCount(me, T_B4) + board.ThreatCount(me, T_43);
    if (oppFours == 0) {
        if (board.ThreatCount(me, T_43))
            score += w.tempoFourThree;
        else if (board.ThreatCount(me, T_33))
            score += w.tempoDoubleThree;
    } else if (myFours == 0 && board.ThreatCount(opp, T_FLEX4)) {
        score -= w.threeAgainstUs;
    }
    return score;
}

std::chrono::steady_clock::time_point Search::Deadline(int percent) const {
    if (limits.timeMs <= 0) return std::chrono::steady_clock::time_point::max();
    return start + std::chrono::milliseconds(limits.timeMs * percent / 100);
}

int64_t Search::ElapsedMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
        .count();
}

void Search::CheckLimits() {
    if (limits.stop && limits.stop->load(std::memory_order_relaxed)) stopped = true;
    if (limits.timeMs > 0 && ElapsedMs() >= limits.timeMs) stopped = true;
    if (limits.maxNodes > 0 && nodes >= limits.maxNodes) stopped = true;
}

void Search::ScoreMoves(Color me, std::vector<Pos>& moves, Pos ttMove, int ply) {
    Color opp = Opponent(me);
    std::vector<int>& scores = scoreStack[ply];
    scores.resize(moves.size());
    const int* hist = history[ColorIndex(me)];
    for (size_t i = 0; i < moves.size(); ++i) {
        Pos m = moves[i];
        // Our own shapes first: attacking moves cut off more often than blocks.
        int s = (board->ValueAt(me, m) * 2 + board->ValueAt(opp, m)) * 64 + std::min(hist[m] >> 10, 63);
        if (m == ttMove)
            s += TT_MOVE_BONUS;
        else if (m == killers[ply][0] || m == killers[ply][1])
            s += KILLER_BONUS;
        scores[i] = s;
    }
}

// Moves are picked best-first as the loop reaches them: most nodes cut off
// after a few moves, so a full sort would be wasted.
Pos Search::PickNext(std::vector<Pos>& moves, size_t i, int ply) {
    std::vector<int>& scores = scoreStack[ply];
    size_t best = i;
    for (size_t j = i + 1; j < moves.size(); ++j)
        if (scores[j] > scores[best]) best = j;
    std::swap(moves[i], moves[best]);
    std::swap(scores[i], scores[best]);
    return moves[i];
}

// Keeps only the moves from index `from` on that are not quiet (with their scores).
void Search::DropQuietMoves(Color me, std::vector<Pos>& moves, size_t from, int ply) {
    std::vector<int>& scores = scoreStack[ply];
    size_t kept = from;
    for (size_t j = from; j < moves.size(); ++j) {
        if (IsQuiet(*board, me, moves[j])) continue;
        moves[kept] = moves[j];
        scores[kept] = scores[j];
        ++kept;
    }
    moves.resize(kept);
    scores.resize(kept);
}

int Search::Pvs(Color me, int depth, int alpha, int beta, int ply) {
    if ((++nodes & 255) == 0) CheckLimits();
    if (stopped) return 0;
    Color opp = Opponent(me);

    // Step 1. Decided positions: a five to make, two fours against us, an open four to make.
    // A counter-four does not help against five next move, so these are exact.
    if (board->ThreatCount(me, T_FIVE)) return WIN - ply - 1;
    int oppFives = board->ThreatCount(opp, T_FIVE);
    if (oppFives >= 2) return -(WIN - ply - 2);
    if (!oppFives && board->ThreatCount(me, T_FLEX4)) return WIN - ply - 3;
    if (board->IsFull()) return 0;
    if (ply >= MAX_PLY) return Evaluate(*board, me);
    // A four against us is answered at any depth: forced blocks extend the line.
    bool extend = ply < extensionPlies;
    if (depth <= 0) {
        if (!oppFives) return Evaluate(*board, me);
        depth = 0;
    }

    // Step 2. Transposition table.
    bool pvNode = beta - alpha > 1;
    uint64_t key = board->Hash() ^ SideKey(me);
    Pos ttMove = NO_POS;
    if (const auto e = tt.Probe(key)) {
        ttMove = e->move;
        int s = ScoreFromTT(e->score, ply);
        if (!pvNode && e->depth >= depth &&
            (e->bound == BOUND_EXACT || (e->bound == BOUND_LOWER && s >= beta) ||
             (e->bound == BOUND_UPPER && s <= alpha)))
            return s;
    }

    // Near the horizon, a quiet position already this far above beta stays there: the
    // opponent has no four or open three to turn it, and a ply or two changes little else.
    if (!pvNode && depth <= FUTILITY_DEPTH && !oppFives && !board->ThreatCount(opp, T_FLEX4) &&
        beta < WIN_THRESHOLD) {
        int eval = Evaluate(*board, me);
        if (eval - FUTILITY_MARGIN * depth >= beta) return eval;
    }

    // Step 3. Moves, with forced-defence pruning, best guesses first.
    std::vector<Pos>& moves = moveStack[ply];
    MoveSet set = GenerateMoves(*board, me, moves);
    if (moves.empty()) return 0;
    ScoreMoves(me, moves, ttMove, ply);

    // Step 4. Principal variation search with late-move reductions.
    int best = -INF;
    Pos bestMove = NO_POS;
    int originalAlpha = alpha;
    // A forced block costs no depth, so a line of fours is searched as deep as the
    // attacker's own moves allow. (Free defences against open threes and a probe for
    // continuous fours at the horizon both cost more depth than they gained in self-play.)
    int newDepth = depth - 1 + (extend && set == MoveSet::BLOCK);
    int quietSearched = 0;
    int quietWidth = QuietWidth(depth, pvNode);
    bool widthReached = false;
    for (size_t i = 0; i < moves.size(); ++i) {
        if (!widthReached && set == MoveSet::ALL && quietSearched >= quietWidth && best > -WIN_THRESHOLD) {
            // From here on every quiet move is pruned: drop them at once rather
            // than picking each one best-first only to skip it.
            widthReached = true;
            DropQuietMoves(me, moves, i, ply);
            if (i >= moves.size()) break;
        }
        Pos m = PickNext(moves, i, ply);
        bool quiet = set == MoveSet::ALL && IsQuiet(*board, me, m);
        int reduction = 0;
        if (quiet && i >= 2) {
            reduction = REDUCTIONS.value[std::min(depth, 63)][std::min<size_t>(i, 63)] - pvNode;
            reduction = std::clamp(reduction, 0, newDepth - 1 > 0 ? newDepth - 1 : 0);
        }
        quietSearched += quiet;

        board->Play(m, me);
        tt.Prefetch(board->Hash() ^ SideKey(opp));
        int score;
        if (i == 0) {
            score = -Pvs(opp, newDepth, -beta, -alpha, ply + 1);
        } else {
            score = -Pvs(opp, newDepth - reduction, -alpha - 1, -alpha, ply + 1);
            if (score > alpha && reduction) score = -Pvs(opp, newDepth, -alpha - 1, -alpha, ply + 1);
            if (score > alpha && score < beta) score = -Pvs(opp, newDepth, -beta, -alpha, ply + 1);
        }
        board->Undo();
        if (stopped) return 0;

        if (score > best) {
            best = score;
            bestMove = m;
            if (score > alpha) {
                alpha = score;
                if (alpha >= beta) {
                    if (quiet) {
                        if (killers[ply][0] != m) {
                            killers[ply][1] = killers[ply][0];
                            killers[ply][0] = m;
                        }
                        AddHistory(me, m, depth);
                    }
                    break;
                }
            }
        }
    }

    Bound bound = best >= beta ? BOUND_LOWER : best > originalAlpha ? BOUND_EXACT : BOUND_UPPER;
    tt.Store(key, depth, ScoreToTT(best, ply), bound, bestMove);
    return best;
}

void Search::AddHistory(Color me, Pos m, int depth) {
    int& h = history[ColorIndex(me)][m];
    h += depth * depth;
    if (h > HISTORY_MAX) AgeHistory();
}

void Search::AgeHistory() {
    for (auto& side : history)
        for (int& h : side) h /= 2;
}

void Search::FilterVcfDefences(Color me, std::vector<RootMove>& rootMoves) {
    Color opp = Opponent(me);
    ThreatSearch threats(*board, limits.stop, Deadline(DEFENCE_TIME_PERCENT));
    bool found = threats.FindVcf(opp, limits.vcfDepth, limits.vcfNodes) != NO_POS;
    threatNodes += threats.Nodes();
    if (!found) return;
    std::vector<RootMove> defences;
    for (const RootMove& rm : rootMoves) {
        board->Play(rm.move, me);
        bool refuted = threats.FindVcf(opp, limits.vcfDepth, DEFENCE_VCF_NODES) == NO_POS;
        threatNodes += threats.Nodes();
        board->Undo();
        if (refuted) defences.push_back(rm);
    }
    if (!defences.empty()) rootMoves = std::move(defences);  // if nothing defends, play on anyway
}

bool Search::StartVctDefence(Color me, ThreatDefence& defence, std::vector<RootMove>& rootMoves) {
    bool threatened =
        defence.Start(rootMoves, Deadline(VCT_PASS_TIME_PERCENT), Deadline(VCT_DEFENCE_TIME_PERCENT));
    threatNodes += defence.Nodes();
    return threatened;
}

bool Search::DropRefutedBest(std::vector<RootMove>& rootMoves, SearchResult& result) {
    if (!rootDefence || rootMoves.size() < 2 || rootMoves[0].move != result.best) return false;
    // All checks together may take a share of the move's time, never past its end.
    auto now = std::chrono::steady_clock::now();
    auto left = std::chrono::microseconds(limits.timeMs * 10 * VCT_CHECKS_TIME_PERCENT) - defenceChecksTime;
    if (limits.timeMs > 0 && left <= decltype(left)::zero()) return false;
    auto deadline = limits.timeMs > 0 ? std::min(now + left, Deadline(100)) : Deadline(100);
    uint64_t before = rootDefence->Nodes();
    bool refuted = rootDefence->Refutes(result.best, deadline);
    defenceChecksTime +=
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - now);
    threatNodes += rootDefence->Nodes() - before;
    if (!refuted) return false;
    rootMoves.erase(rootMoves.begin());
    result.best = rootMoves[0].move;
    result.score = rootMoves[0].score;
    return true;
}

// One pass over the root moves within (alpha, beta). Returns the best score and sets `best` to the
// move that raised alpha last (NO_POS if none did); a move reaching beta ends the pass.
int Search::SearchRootMoves(Color me, MoveSet set, std::vector<RootMove>& rootMoves, int depth, int alpha,
                            int beta, Pos& best) {
    Color opp = Opponent(me);
    best = NO_POS;
    int bestScore = -INF;
    for (size_t i = 0; i < rootMoves.size(); ++i) {
        RootMove& rm = rootMoves[i];
        board->Play(rm.move, me);
        int score;
        if (i == 0) {
            score = -Pvs(opp, depth - 1, -beta, -alpha, 1);
        } else {
            // Late quiet root moves are searched shallower first, as inside the tree.
            int reduction = 0;
            if (limits.reduceRoot && set == MoveSet::ALL && i >= ROOT_FULL_MOVES &&
                IsQuiet(*board, me, rm.move))
                reduction = std::clamp(REDUCTIONS.value[std::min(depth, 63)][std::min<size_t>(i, 63)] - 1, 0,
                                       std::max(depth - 2, 0));
            score = -Pvs(opp, depth - 1 - reduction, -alpha - 1, -alpha, 1);
            if (score > alpha && reduction && !stopped) score = -Pvs(opp, depth - 1, -alpha - 1, -alpha, 1);
            if (score > alpha && !stopped) score = -Pvs(opp, depth - 1, -beta, -alpha, 1);
        }
        board->Undo();
        if (stopped) break;
        rm.score = score;
        bestScore = std::max(bestScore, score);
        if (score > alpha) {
            alpha = score;
            best = rm.move;
            // Keep the best move first so the next pass searches it first.
            std::rotate(rootMoves.begin(), rootMoves.begin() + i, rootMoves.begin() + i + 1);
            if (score >= beta) break;
        } else {
            rm.score = std::min(score, alpha);
        }
    }
    return bestScore;
}

void Search::SearchRoot(Color me, MoveSet set, std::vector<RootMove>& rootMoves, SearchResult& result,
                        const SearchCallbacks& callbacks) {
    TimeManager clock({limits.softTimeMs, limits.timeMs});
    int previousScore = 0;
    for (int depth = 1 + depthOffset; depth <= limits.maxDepth; ++depth) {
        int64_t iterationStart = ElapsedMs();
        extensionPlies = std::min(2 * depth + EXTENSION_PLIES, MAX_PLY);
        // Aspiration: a narrow window around the last score, widened on the side that fails.
        int window = ASPIRATION_WINDOW;
        bool aspire = depth >= ASPIRATION_DEPTH && !IsMateScore(previousScore);
        int alpha = aspire ? previousScore - window : -INF, beta = aspire ? previousScore + window : INF;
        Pos iterationBest = NO_POS;
        int iterationScore = -INF;
        for (;;) {
            Pos passBest;
            int score = SearchRootMoves(me, set, rootMoves, depth, alpha, beta, passBest);
            if (passBest != NO_POS) {
                iterationBest = passBest;
                iterationScore = score;
            }
            if (stopped) break;
            window *= ASPIRATION_GROWTH;
            if (score <= alpha && alpha > -INF) {
                alpha = std::max(score - window, -INF);
                iterationBest = NO_POS;
            } else if (score >= beta && beta < INF) {
                beta = std::min(score + window, int(INF));
            } else {
                break;
            }
            if (window > ASPIRATION_LIMIT) alpha = -INF, beta = INF;
        }
        if (iterationBest != NO_POS) {
            result.best = iterationBest;
            result.score = iterationScore;
        }
        if (stopped) break;
        // A best move the opponent's threats refute is dropped and the depth searched again.
        if (DropRefutedBest(rootMoves, result)) {
            --depth;
            continue;
        }
        previousScore = iterationScore;
        result.depth = depth;
        if (callbacks.onIteration)
            callbacks.onIteration({depth, iterationScore, iterationBest, nodes, ElapsedMs()});
        if (IsMateScore(iterationScore)) break;
        // The time manager decides whether another iteration starts.
        clock.OnIteration(depth, iterationBest, iterationScore, ElapsedMs(), ElapsedMs() - iterationStart);
        if (!clock.ShouldStartIteration(ElapsedMs())) break;
    }
}

std::vector<Pos> Search::PrincipalLine(Board& position, Color me, Pos first, int maxLength) const {
    std::vector<Pos> line;
    std::vector<uint64_t> seen;
    auto legal = [&](Pos m) {
        return m >= 0 && m < CELLS && position.Contains(PosX(m), PosY(m)) && position.IsEmpty(m);
    };
    Color side = me;
    for (Pos m = first; legal(m) && int(line.size()) < maxLength;) {
        position.Play(m, side);
        line.push_back(m);
        side = Opponent(side);
        if (position.LastMoveWon() || position.IsFull()) break;
        uint64_t key = position.Hash() ^ SideKey(side);
        // A table collision can lead back to a position already on the line.
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) break;
        seen.push_back(key);
        // Decided positions are not stored: their move is the five or the block.
        if (position.ThreatCount(side, T_FIVE))
            m = position.FindThreat(side, T_FIVE);
        else if (const auto e = tt.Probe(key))
            m = e->move;
        else if (position.ThreatCount(Opponent(side), T_FIVE))
            m = position.FindThreat(Opponent(side), T_FIVE);
        else
            break;
    }
    for (size_t i = 0; i < line.size(); ++i) position.Undo();
    return line;
}

SearchResult Search::Think(Board& position, Color me, const SearchLimits& searchLimits,
                           const SearchCallbacks& callbacks) {
    board = &position;
    limits = searchLimits;
    start = std::chrono::steady_clock::now();
    nodes = 0;
    threatNodes = 0;
    stopped = false;
    // Old cut-offs count for less with every move, so history stays bounded and current.
    AgeHistory();
    SearchResult result;
    auto finish = [&](Pos move, Decision decision) {
        result.best = move;
        result.decision = decision;
        result.nodes = nodes;
        result.threatNodes = threatNodes;
        result.elapsedMs = ElapsedMs();
        return result;
    };

    if (board->IsFull()) return finish(NO_POS, Decision::NO_MOVE);
    if (board->StoneCount() == 0)
        return finish(MakePos(board->Size() / 2, board->Size() / 2), Decision::OPENING);

    // Step 1. Moves the rules decide: win now, block a four, make an open four.
    std::vector<Pos> moves;
    MoveSet set = GenerateMoves(*board, me, moves);
    if (set == MoveSet::WIN) return finish(moves[0], Decision::WIN);
    if (set == MoveSet::BLOCK || set == MoveSet::LOST) return finish(moves[0], Decision::BLOCK);
    if (board->ThreatCount(me, T_FLEX4)) return finish(board->FindThreat(me, T_FLEX4), Decision::WIN);

    // Step 2. Forced wins by continuous fours, then by threes.
    if (limits.vcfDepth > 0) {
        ThreatSearch threats(*board, limits.stop, Deadline(VCF_TIME_PERCENT));
        Pos win = threats.FindVcf(me, limits.vcfDepth, limits.vcfNodes);
        threatNodes += threats.Nodes();
        if (win != NO_POS) return finish(win, Decision::VCF);
    }
    if (limits.vctDepth > 0) {
        ThreatSearch threats(*board, limits.stop, Deadline(VCT_TIME_PERCENT));
        Pos win = threats.FindVct(me, limits.vctDepth, std::min(limits.vcfDepth, 12), limits.vctNodes);
        threatNodes += threats.Nodes();
        if (win != NO_POS) return finish(win, Decision::VCT);
    }

    // Step 3. Root moves, best guesses first; drop those that lose to continuous fours.
    ScoreMoves(me, moves, NO_POS, 0);
    for (size_t i = 0; i < moves.size(); ++i) PickNext(moves, i, 0);
    std::vector<RootMove> rootMoves;
    for (Pos m : moves) rootMoves.push_back({m, -INF});
    if (limits.defendVcf && set == MoveSet::ALL) FilterVcfDefences(me, rootMoves);
    ThreatDefence defence(*board, me, limits.stop, VctDefenceLimits(limits));
    rootDefence = nullptr;
    defenceChecksTime = {};
    bool timeForDefence = limits.timeMs == 0 || limits.timeMs >= VCT_DEFENCE_MIN_TIME_MS;
    if (limits.defendVctNodes && timeForDefence && set == MoveSet::ALL && rootMoves.size() > 1 &&
        StartVctDefence(me, defence, rootMoves))
        rootDefence = &defence;
    result.best = rootMoves[0].move;
    result.rootMoves = rootMoves;
    if (rootMoves.size() == 1) return finish(rootMoves[0].move, Decision::ONLY_MOVE);

    // Step 4. Iterative deepening until time, depth or nodes run out.
    if (limits.threads > 1) StartHelpers(me, set, rootMoves);  // Lazy SMP
    SearchRoot(me, set, rootMoves, result, callbacks);
    rootDefence = nullptr;
    if (limits.threads > 1) nodes += StopHelpers();
    result.rootMoves = rootMoves;
    return finish(result.best, Decision::SEARCH);
}

}  // namespace gomoku
