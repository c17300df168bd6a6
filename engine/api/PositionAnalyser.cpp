#include "engine/api/PositionAnalyser.h"

#include <algorithm>
#include <cmath>

#include "engine/search/Level.h"
#include "engine/search/MoveGen.h"

namespace gomoku {
namespace {

using Threats = ShortestWin::Threats;

// Shares of the time (and node) budget, counted from the start of the call, that each phase
// may reach: the threat searches for our own win, then the main search; the rest proves a
// loss or measures a win the main search's own threat search found.
constexpr int SHORTEST_WIN_PERCENT = 35;
constexpr int SEARCH_PERCENT = 95;
// Longest wins measured: by fours alone (cheap, so long), and with threes (branching).
constexpr int MAX_FOUR_STONES = 40;
constexpr int MAX_THREE_STONES = 12;
// Threat-search nodes per phase when no node budget is given (the clock bounds them too).
constexpr uint64_t SHORTEST_WIN_NODES = 400'000;
constexpr uint64_t LOSS_NODES = 3'000'000;
constexpr uint64_t LINE_NODES = 200'000;
// Moves of the principal line read from the transposition table.
constexpr int MAX_LINE = 12;
// Used when the caller gives neither a time nor a node budget.
constexpr int64_t DEFAULT_TIME_MS = 300;

int WinScore(int stones) {
    return WIN - (2 * stones - 1);  // our n-th stone is ply 2n - 1
}
int LossScore(int stones) {
    return -(WIN - 2 * stones);  // the opponent's n-th stone is ply 2n
}

}  // namespace

double WinChance(int score) {
    if (score >= WIN_THRESHOLD) return 1;
    if (score <= -WIN_THRESHOLD) return 0;
    return 1 / (1 + std::exp(-score / WIN_CHANCE_SCALE));
}

PositionAnalyser::PositionAnalyser(Search& search, const AnalysisLimits& analysisLimits)
    : search(search), limits(analysisLimits), start(Clock::now()) {
    if (limits.timeMs <= 0 && limits.maxNodes == 0) limits.timeMs = DEFAULT_TIME_MS;
}

bool PositionAnalyser::Stopped() const {
    if (limits.stop && limits.stop->load(std::memory_order_relaxed)) return true;
    if (limits.timeMs > 0 && Clock::now() >= At(100)) return true;
    return limits.maxNodes > 0 && nodes >= limits.maxNodes;
}

PositionAnalyser::Clock::time_point PositionAnalyser::At(int percent) const {
    if (limits.timeMs <= 0) return Clock::time_point::max();
    return start + std::chrono::microseconds(limits.timeMs * 1000 * percent / 100);
}

int64_t PositionAnalyser::MsUntil(Clock::time_point t) const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now()).count();
}

uint64_t PositionAnalyser::NodesFor(int percent, uint64_t cap) const {
    if (limits.maxNodes == 0) return cap;
    uint64_t share = limits.maxNodes * uint64_t(percent) / 100;
    return share > nodes ? std::min(cap, share - nodes) : 1;
}

PositionAnalysis PositionAnalyser::Won(int stones, std::vector<Pos> line) {
    PositionAnalysis out;
    out.best = line.empty() ? NO_POS : line.front();
    out.line = std::move(line);
    out.score = WinScore(stones);
    out.winChance = 1;
    out.winInMoves = stones;
    out.depth = 2 * stones - 1;
    return out;
}

PositionAnalysis PositionAnalyser::Lost(int stones, std::vector<Pos> line) {
    PositionAnalysis out;
    out.best = line.empty() ? NO_POS : line.front();
    out.line = std::move(line);
    out.score = LossScore(stones);
    out.winChance = 0;
    out.lossInMoves = stones;
    out.depth = 2 * stones;
    return out;
}

PositionAnalysis PositionAnalyser::Run(Board& board, Color me) {
    start = Clock::now();
    nodes = 0;
    PositionAnalysis out = Analyse(board, me);
    out.nodes = nodes;
    out.elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    return out;
}

PositionAnalyser::Proof PositionAnalyser::Shortest(ShortestWin& wins, Color attacker, uint64_t budget) {
    // Fours alone first: cheap, and they bound how long a win with threes may be to matter.
    Proof proof;
    uint64_t before = wins.Nodes();
    proof.stones = wins.Find(attacker, Threats::FOURS, MAX_FOUR_STONES, budget / 2);
    int longest = proof.stones ? proof.stones - 1 : MAX_THREE_STONES;
    if (longest >= 3) {
        int withThrees =
            wins.Find(attacker, Threats::FOURS_AND_THREES, longest, budget - (wins.Nodes() - before));
        if (withThrees) proof = {withThrees, Threats::FOURS_AND_THREES};
    }
    nodes += wins.Nodes() - before;
    return proof;
}

std::vector<Pos> PositionAnalyser::ProofLine(ShortestWin& wins, Color attacker, const Proof& proof) {
    uint64_t before = wins.Nodes();
    std::vector<Pos> line = wins.Line(attacker, proof.threats, proof.stones, NodesFor(100, LINE_NODES));
    nodes += wins.Nodes() - before;
    return line;
}

PositionAnalysis PositionAnalyser::After(Board& board, Color me, Pos move) {
    board.Play(move, me);
    PositionAnalysis child = Analyse(board, Opponent(me));
    board.Undo();
    std::vector<Pos> line{move};
    line.insert(line.end(), child.line.begin(), child.line.end());
    if (child.winInMoves) return Lost(child.winInMoves, std::move(line));
    if (child.lossInMoves) return Won(child.lossInMoves + 1, std::move(line));
    PositionAnalysis out;
    out.best = move;
    out.line = std::move(line);
    out.score = -child.score;
    out.winChance = WinChance(out.score);
    out.depth = child.depth + 1;
    return out;
}

PositionAnalysis PositionAnalyser::Analyse(Board& board, Color me) {
    Color opp = Opponent(me);
    // Step 1. Positions the rules decide: the game is over, a five, a four to block.
    if (board.LastMoveWon()) {
        PositionAnalysis over;  // the opponent's five is on the board
        over.score = -WIN;
        over.winChance = 0;
        return over;
    }
    if (board.IsFull()) return {};
    if (board.StoneCount() == 0) return After(board, me, MakePos(board.Size() / 2, board.Size() / 2));
    if (board.ThreatCount(me, T_FIVE)) return Won(1, {board.FindThreat(me, T_FIVE)});
    int oppFives = board.ThreatCount(opp, T_FIVE);
    if (oppFives >= 2) {
        Pos block = board.FindThreat(opp, T_FIVE);
        board.Play(block, me);
        Pos five = board.FindThreat(opp, T_FIVE);
        board.Undo();
        return Lost(1, {block, five});
    }
    if (oppFives == 1) return After(board, me, board.FindThreat(opp, T_FIVE));

    // Step 2. Our shortest forced win by fours and threes.
    ShortestWin wins(board, limits.stop, At(SHORTEST_WIN_PERCENT));
    if (Proof proof = Shortest(wins, me, NodesFor(SHORTEST_WIN_PERCENT, SHORTEST_WIN_NODES)); proof.stones) {
        std::vector<Pos> line = ProofLine(wins, me, proof);
        if (!line.empty()) return Won(proof.stones, std::move(line));
    }

    // Step 3. The main search.
    return Searched(board, me);
}

PositionAnalysis PositionAnalyser::Searched(Board& board, Color me) {
    SearchLimits searchLimits = LimitsForLevel(MAX_LEVEL, 0);
    searchLimits.stop = limits.stop;
    searchLimits.timeMs = limits.timeMs > 0 ? std::max<int64_t>(1, MsUntil(At(SEARCH_PERCENT))) : 0;
    if (limits.maxNodes > 0) {
        uint64_t share = NodesFor(SEARCH_PERCENT, limits.maxNodes);
        searchLimits.maxNodes = share;
        searchLimits.vcfNodes = std::min(searchLimits.vcfNodes, share / 4 + 1);
        searchLimits.vctNodes = std::min(searchLimits.vctNodes, share / 4 + 1);
    }
    // A score from an iteration cut short covers only the moves it reached: a loss is
    // believed only when a whole iteration found every move lost.
    IterationInfo completed{0, 0, NO_POS, 0, 0};
    SearchCallbacks callbacks;
    callbacks.onIteration = [&](const IterationInfo& info) { completed = info; };
    SearchResult result = search.Think(board, me, searchLimits, callbacks);
    nodes += result.nodes;

    if (result.decision == Decision::ONLY_MOVE && !Stopped()) return After(board, me, result.best);
    PositionAnalysis out;
    out.best = result.best;
    out.depth = result.depth;
    if (result.decision == Decision::VCF || result.decision == Decision::VCT) {
        // The main search's own threat search found a win the shortest-win search missed
        // within its budget: measure it with what is left, else report it unmeasured.
        ShortestWin wins(board, limits.stop, At(100));
        if (Proof proof = Shortest(wins, me, NodesFor(100, LOSS_NODES)); proof.stones) {
            std::vector<Pos> line = ProofLine(wins, me, proof);
            if (!line.empty()) return Won(proof.stones, std::move(line));
        }
        out.line = {result.best};
        out.score = WIN_THRESHOLD;
        out.winChance = 1;
        return out;
    }

    out.score = result.score;
    if (out.score <= -WIN_THRESHOLD && (completed.depth == 0 || completed.score > -WIN_THRESHOLD)) {
        out.score = completed.depth ? completed.score : 0;
        if (completed.best != NO_POS) out.best = completed.best;
    }
    if (out.best != NO_POS) out.line = search.PrincipalLine(board, me, out.best, MAX_LINE);
    out.winChance = WinChance(out.score);
    if (out.score >= WIN_THRESHOLD) out.winInMoves = (WIN - out.score + 1) / 2;
    if (out.score <= -WIN_THRESHOLD) {
        out.lossInMoves = (WIN + out.score) / 2;
        if (ProveLoss(board, me, out)) return out;
    }
    if (out.winInMoves || out.lossInMoves) CompleteLine(board, me, out);
    return out;
}

void PositionAnalyser::CompleteLine(Board& board, Color me, PositionAnalysis& out) {
    // The table's line of a won position often stops before the five (decided positions are
    // not stored): from the last position with the winner to move, its shortest win by
    // threats finishes the line when it needs no more stones than the search's count.
    Color winner = out.winInMoves ? me : Opponent(me);
    int count = out.winInMoves ? out.winInMoves : out.lossInMoves;
    size_t keep = out.line.size();
    auto toMoveAfter = [&](size_t moves) { return moves % 2 == 0 ? me : Opponent(me); };
    if (toMoveAfter(keep) != winner) {
        if (keep == 0) return;
        --keep;
    }
    Color side = me;
    int winnerStones = 0;
    for (size_t i = 0; i < keep; ++i) {
        board.Play(out.line[i], side);
        winnerStones += side == winner;
        side = Opponent(side);
    }
    if (!board.LastMoveWon()) {
        ShortestWin wins(board, limits.stop, At(100));
        Proof proof = Shortest(wins, winner, NodesFor(100, LINE_NODES));
        if (proof.stones && winnerStones + proof.stones <= count) {
            std::vector<Pos> tail = ProofLine(wins, winner, proof);
            if (!tail.empty()) {
                out.line.resize(keep);
                out.line.insert(out.line.end(), tail.begin(), tail.end());
                count = winnerStones + proof.stones;
            }
        }
    }
    for (size_t i = 0; i < keep; ++i) board.Undo();
    PositionAnalysis finished = out.winInMoves ? Won(count, out.line) : Lost(count, out.line);
    finished.depth = std::max(out.depth, finished.depth);
    out = std::move(finished);
}

bool PositionAnalyser::ProveLoss(Board& board, Color me, PositionAnalysis& out) {
    // The longest resistance: every move is answered by the opponent's shortest forced win,
    // and the move that delays it most is the one to show.
    Color opp = Opponent(me);
    std::vector<Pos> moves;
    GenerateMoves(board, me, moves);
    if (moves.empty()) return false;
    ShortestWin wins(board, limits.stop, At(100));
    uint64_t budget = NodesFor(100, LOSS_NODES), spent = 0;
    Pos best = NO_POS;
    Proof longest;
    for (size_t i = 0; i < moves.size(); ++i) {
        Pos m = moves[i];
        // What one move leaves unused goes to the moves after it.
        uint64_t perMove = (budget > spent ? budget - spent : 0) / (moves.size() - i) + 1;
        uint64_t before = nodes;
        board.Play(m, me);
        Proof proof = Shortest(wins, opp, perMove);
        spent += nodes - before;
        if (proof.stones > longest.stones) {
            longest = proof;
            best = m;
        }
        if (proof.stones == 0) {
            board.Undo();
            return false;  // not proven by threats: the main search's count stands
        }
        board.Undo();
        if (Stopped()) return false;
    }
    board.Play(best, me);
    std::vector<Pos> line = ProofLine(wins, opp, longest);
    board.Undo();
    line.insert(line.begin(), best);
    out = Lost(longest.stones, std::move(line));
    return true;
}

}  // namespace gomoku
