#include "engine/search/ThreatDefence.h"

#include <algorithm>

namespace gomoku {
namespace {

// Each further check of a move gives it this many times the budget of the one before.
constexpr uint64_t BUDGET_GROWTH = 4;

}  // namespace

bool ThreatDefence::Run(Check& c, uint64_t budget, Clock::time_point deadline) {
    Color opp = Opponent(me);
    threats.SetDeadline(deadline);
    board.Play(c.move, me);
    bool lost = threats.FindVct(opp, limits.vctDepth, limits.vcfDepth, budget, passDepth) != NO_POS;
    board.Undo();
    nodes += threats.Nodes();
    if (lost)
        c.state = State::LOST;
    else if (!threats.Aborted())
        c.state = State::SAFE;
    else if (threats.Nodes() <= budget)
        return false;  // the deadline or the stop flag, not the budget: a later check retries it
    c.budget = budget;
    return true;
}

bool ThreatDefence::Start(std::vector<RootMove>& rootMoves, Clock::time_point passDeadline,
                          Clock::time_point deadline) {
    checks.clear();
    threats.SetDeadline(passDeadline);
    Pos win = threats.FindVct(Opponent(me), limits.vctDepth, limits.vcfDepth, limits.passNodes);
    nodes += threats.Nodes();
    if (win == NO_POS) return false;
    passDepth = threats.WinDepth();

    for (const RootMove& rm : rootMoves) checks.push_back({rm.move, State::OPEN, 0});
    for (Check& c : checks)
        if (!Run(c, limits.moveNodes, deadline)) break;
    std::vector<RootMove> kept;
    for (size_t i = 0; i < rootMoves.size(); ++i)
        if (checks[i].state != State::LOST) kept.push_back(rootMoves[i]);
    if (kept.empty()) {
        checks.clear();  // every move loses: the main search picks the longest resistance
        return false;
    }
    rootMoves = std::move(kept);
    return true;
}

bool ThreatDefence::Refutes(Pos move, Clock::time_point deadline) {
    auto it = std::find_if(checks.begin(), checks.end(), [&](const Check& c) { return c.move == move; });
    if (it == checks.end()) return false;
    while (it->state == State::OPEN && it->budget < limits.maxMoveNodes)
        if (!Run(*it, std::max(it->budget * BUDGET_GROWTH, limits.moveNodes), deadline)) break;
    return it->state == State::LOST;
}

}  // namespace gomoku
