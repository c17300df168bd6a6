#pragma once
// The work behind Engine::Analyse: decided positions first, then the shortest forced win by
// threats, then the main search at full strength, and for a lost position the longest
// resistance. One analyser serves one call; forced moves are followed recursively.

#include <chrono>
#include <cstdint>
#include <vector>

#include "engine/api/Analysis.h"
#include "engine/board/Board.h"
#include "engine/search/Search.h"
#include "engine/threat/ShortestWin.h"

namespace gomoku {

class PositionAnalyser {
public:
    PositionAnalyser(Search& search, const AnalysisLimits& limits);

    // Analyses `board` with `me` to move; the board is left as it was.
    PositionAnalysis Run(Board& board, Color me);

private:
    using Clock = std::chrono::steady_clock;
    struct Proof {
        int stones = 0;  // 0: no forced win found
        ShortestWin::Threats threats = ShortestWin::Threats::FOURS;
    };

    PositionAnalysis Analyse(Board& board, Color me);
    PositionAnalysis After(Board& board, Color me, Pos move);
    PositionAnalysis Searched(Board& board, Color me);
    bool ProveLoss(Board& board, Color me, PositionAnalysis& out);
    void CompleteLine(Board& board, Color me, PositionAnalysis& out);
    Proof Shortest(ShortestWin& wins, Color attacker, uint64_t nodes);
    std::vector<Pos> ProofLine(ShortestWin& wins, Color attacker, const Proof& proof);
    static PositionAnalysis Won(int stones, std::vector<Pos> line);
    static PositionAnalysis Lost(int stones, std::vector<Pos> line);

    bool Stopped() const;
    // The point `percent` of the time budget in, from the start of the call.
    Clock::time_point At(int percent) const;
    int64_t MsUntil(Clock::time_point t) const;
    // Threat-search nodes for a phase: a share of the node budget, or a fixed cap.
    uint64_t NodesFor(int percent, uint64_t cap) const;

    Search& search;
    AnalysisLimits limits;
    Clock::time_point start;
    uint64_t nodes = 0;
};

}  // namespace gomoku
