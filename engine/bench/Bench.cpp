#include "engine/bench/Bench.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/api/Engine.h"
#include "engine/bench/BenchPositions.h"

namespace gomoku {

int RunBench(std::ostream& out, int depth) {
    uint64_t totalNodes = 0;
    auto start = std::chrono::steady_clock::now();
    // A small table keeps the bench quick to start and independent of memory.
    Engine engine(15, size_t(16) << 20);
    for (size_t i = 0; i < BENCH_POSITIONS.size(); ++i) {
        engine.NewGame(15);
        for (const auto& [x, y] : BENCH_POSITIONS[i]) engine.Play(x, y);
        SearchLimits limits;
        limits.maxDepth = depth;
        limits.vcfDepth = 0;  // the main search alone, so the signature tracks it
        limits.defendVcf = false;
        SearchResult r = engine.Think(limits);
        totalNodes += r.nodes;
        char line[160];
        std::snprintf(line, sizeof line,
                      "position %2zu  stones %3d  best %2d,%-2d  score %6d  depth %2d  nodes %10llu", i + 1,
                      engine.GetBoard().StoneCount(), PosX(r.best), PosY(r.best), r.score, r.depth,
                      static_cast<unsigned long long>(r.nodes));
        out << line << '\n';
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    out << "===========================\n";
    out << "Total time (ms) : " << int64_t(seconds * 1000) << '\n';
    out << "Nodes searched  : " << totalNodes << '\n';
    out << "Nodes/second    : " << int64_t(totalNodes / (seconds > 0 ? seconds : 1e-9)) << '\n';
    out << "Signature       : " << totalNodes << std::endl;
    return 0;
}

}  // namespace gomoku
