#include "engine/api/Engine.h"

#include <algorithm>

#include "engine/api/PositionAnalyser.h"
#include "engine/search/TimeManager.h"

namespace gomoku {
namespace {

// What a move's answer keeps back from its time for the search's overrun past its limit.
constexpr int64_t ANSWER_MARGIN_MS = 15;

}  // namespace

Engine::Engine(int boardSize, size_t ttBytes)
    : board(boardSize >= MIN_SIZE && boardSize <= MAX_SIZE ? boardSize : DEFAULT_SIZE),
      search(ttBytes),
      rng(std::random_device{}()) {}

void Engine::NewGame(int boardSize) {
    board.Reset(boardSize >= MIN_SIZE && boardSize <= MAX_SIZE ? boardSize : DEFAULT_SIZE);
    search.Clear();
    toMove = BLACK;
}

bool Engine::Play(int x, int y) {
    return Place(x, y, toMove);
}

bool Engine::Place(int x, int y, Color c) {
    if (!board.Contains(x, y) || !board.IsEmpty(MakePos(x, y)) || (c != BLACK && c != WHITE)) return false;
    board.Play(MakePos(x, y), c);
    toMove = Opponent(c);
    return true;
}

bool Engine::Undo() {
    if (board.StoneCount() == 0) return false;
    toMove = board.At(board.LastMove());
    board.Undo();
    return true;
}

SearchResult Engine::Think(const SearchLimits& limits, const SearchCallbacks& callbacks) {
    return search.Think(board, toMove, limits, callbacks);
}

Pos Engine::MaybeMistake(const SearchResult& result, const LevelSettings& settings) {
    // Only a move the search chose freely may be swapped: wins, blocks and
    // forced answers are always played.
    if (result.decision != Decision::SEARCH || settings.mistakePercent == 0) return result.best;
    if (std::uniform_int_distribution<int>(0, 99)(rng) >= settings.mistakePercent) return result.best;
    std::vector<Pos> choices;
    if (settings.overlooksThrees) {
        // A beginner's eye: the crossings whose shapes look best, answering a three or not.
        Color me = toMove, opp = Opponent(toMove);
        auto shape = [&](Pos q) { return board.ValueAt(me, q) + board.ValueAt(opp, q); };
        for (Pos q : board.AllCrossings())
            if (board.IsCandidate(q)) choices.push_back(q);
        size_t keep = std::min<size_t>(choices.size(), size_t(settings.mistakeChoices));
        std::partial_sort(choices.begin(), choices.begin() + keep, choices.end(),
                          [&](Pos a, Pos b) { return shape(a) > shape(b); });
        choices.resize(keep);
    } else {
        for (const RootMove& rm : result.rootMoves) {
            if (int(choices.size()) >= settings.mistakeChoices) break;
            if (rm.score > -WIN_THRESHOLD) choices.push_back(rm.move);  // never a move known to lose
        }
    }
    if (choices.empty()) return result.best;
    return choices[std::uniform_int_distribution<size_t>(0, choices.size() - 1)(rng)];
}

Pos Engine::GenerateMove(int level, int64_t timeLimitMs, const std::atomic<bool>* stop) {
    SearchLimits limits = LimitsForLevel(level, timeLimitMs);
    // The search stops a little after its limit (it looks at the clock every few hundred
    // nodes, and a root threat search finishes its step): keep that inside the caller's time.
    if (limits.timeMs > 2 * ANSWER_MARGIN_MS) limits.timeMs -= ANSWER_MARGIN_MS;
    limits.stop = stop;
    if (level >= MAX_LEVEL) {
        // The strongest level spends its time by the time manager's rules, on every thread it has.
        limits.softTimeMs = BudgetForLimit(limits.timeMs).softMs;
        limits.threads = searchThreads;
    }
    SearchResult result = Think(limits);
    Pos move = MaybeMistake(result, SettingsForLevel(level));
    if (move == NO_POS) return NO_POS;
    board.Play(move, toMove);
    toMove = Opponent(toMove);
    return move;
}

PositionAnalysis Engine::Analyse(const AnalysisLimits& limits) {
    return PositionAnalyser(search, limits).Run(board, toMove);
}

}  // namespace gomoku
