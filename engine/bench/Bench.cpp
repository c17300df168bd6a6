#include "engine/bench/Bench.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/api/Engine.h"
#include "engine/bench/BenchPositions.h"
#include "engine/threat/ThreatSearch.h"

namespace gomoku {
namespace {

// Threat searches for both sides, bounded by depth rather than nodes so that each
// runs to its end and any change to the threat search shows in the count.
constexpr int BENCH_VCF_DEPTH = 30;
constexpr int BENCH_VCT_DEPTH = 4;
constexpr int BENCH_VCT_VCF_DEPTH = 12;
constexpr uint64_t NO_NODE_LIMIT = ~uint64_t(0);

uint64_t ThreatSearchNodes(const Engine& engine) {
    Board board = engine.GetBoard();
    Color me = engine.SideToMove();
    ThreatSearch threats(board);
    uint64_t nodes = 0;
    for (Color side : {me, Opponent(me)}) {
        threats.FindVcf(side, BENCH_VCF_DEPTH, NO_NODE_LIMIT);
        nodes += threats.Nodes();
        threats.FindVct(side, BENCH_VCT_DEPTH, BENCH_VCT_VCF_DEPTH, NO_NODE_LIMIT);
        nodes += threats.Nodes();
    }
    return nodes;
}

}  // namespace

int RunBench(std::ostream& out, int depth) {
    uint64_t totalNodes = 0, totalThreatNodes = 0;
    auto start = std::chrono::steady_clock::now();
    // A small table keeps the bench quick to start and independent of memory.
    Engine engine(15, size_t(16) << 20);
    for (size_t i = 0; i < BENCH_POSITIONS.size(); ++i) {
        engine.NewGame(15);
        for (const auto& [x, y] : BENCH_POSITIONS[i]) engine.Play(x, y);
        SearchLimits limits;
        limits.maxDepth = depth;
        limits.vcfDepth = 0;  // the main search runs on every position; the threat searches apart
        limits.defendVcf = false;
        SearchResult r = engine.Think(limits);
        uint64_t threatNodes = r.threatNodes + ThreatSearchNodes(engine);
        totalNodes += r.nodes;
        totalThreatNodes += threatNodes;
        char line[200];
        std::snprintf(line, sizeof line,
                      "position %2zu  stones %3d  best %2d,%-2d  score %6d  depth %2d  nodes %10llu  threat "
                      "nodes %9llu",
                      i + 1, engine.GetBoard().StoneCount(), PosX(r.best), PosY(r.best), r.score, r.depth,
                      static_cast<unsigned long long>(r.nodes), static_cast<unsigned long long>(threatNodes));
        out << line << '\n';
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    uint64_t all = totalNodes + totalThreatNodes;
    out << "===========================\n";
    out << "Total time (ms) : " << int64_t(seconds * 1000) << '\n';
    out << "Nodes searched  : " << totalNodes << " main, " << totalThreatNodes << " threat\n";
    out << "Nodes/second    : " << int64_t(all / (seconds > 0 ? seconds : 1e-9)) << '\n';
    out << "Signature       : " << all << std::endl;
    return 0;
}

}  // namespace gomoku
