// engine-bench: the engine's figures.
//
//   engine-bench signature [DEPTH]  fixed positions to a fixed depth: nodes, nps, signature
//   engine-bench speed [MS]         middlegame nodes per second and depth reached per move
//   engine-bench threads [MS]       the same with 1, 2 and 4 searcher threads (Lazy SMP)
//   engine-bench tactics            the tactics suite at level 10: answer time and verdict
//   engine-bench answers            answer times of levels 2, 3, 4, 6, 8 and 10
//   engine-bench memory             table size and peak resident memory after a long search
//   engine-bench cycles [N]         N NewGame/Free cycles and Free during searches (run under the sanitizers)

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "engine/api/Engine.h"
#include "engine/api/GomokuEngine.h"
#include "engine/bench/Bench.h"
#include "engine/bench/BenchPositions.h"
#include "engine/bench/TacticsSuite.h"
#include "engine/threat/ThreatSearch.h"

using namespace gomoku;

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void SetUpBenchPosition(Engine& engine, size_t i) {
    engine.NewGame(15);
    for (const auto& [x, y] : BENCH_POSITIONS[i]) engine.Play(x, y);
}

// Positions whose outcome the rules or the threat search already decide
// say nothing about search speed.
bool IsOpenPosition(Engine& engine) {
    Board board = engine.GetBoard();
    Color me = engine.SideToMove();
    ThreatSearch threats(board);
    return board.ThreatCount(Opponent(me), T_FLEX4) == 0 && threats.FindVcf(me, 30, 100000) == NO_POS &&
           threats.FindVcf(Opponent(me), 30, 100000) == NO_POS;
}

int Speed(int64_t ms, int threads = 1, bool perPosition = true) {
    Engine engine;
    uint64_t nodes = 0;
    double totalMs = 0;
    int positions = 0, minDepth = 99, sumDepth = 0;
    for (size_t i = 0; i < BENCH_POSITIONS.size(); ++i) {
        SetUpBenchPosition(engine, i);
        if (!IsOpenPosition(engine)) continue;
        engine.NewGame(15);
        SetUpBenchPosition(engine, i);
        SearchLimits limits = LimitsForLevel(MAX_LEVEL, ms);
        // Measure the main search alone, for the whole time.
        limits.vcfDepth = 0;
        limits.vctDepth = 0;
        limits.defendVcf = false;
        limits.threads = threads;
        auto t0 = Clock::now();
        SearchResult r = engine.Think(limits);
        double spent = MsSince(t0);
        if (perPosition)
            std::printf("position %2zu  depth %2d  nodes %9llu  %6.0f ms  %8.0f nps%s\n", i + 1, r.depth,
                        static_cast<unsigned long long>(r.nodes), spent, r.nodes / (spent / 1000),
                        IsMateScore(r.score) ? "  (search proved a result: left out)" : "");
        if (IsMateScore(r.score)) continue;
        nodes += r.nodes, totalMs += spent, ++positions;
        minDepth = std::min(minDepth, r.depth), sumDepth += r.depth;
    }
    std::printf("%d middlegame positions at %lld ms, %d thread%s: %.0f nodes/s, depth mean %.1f, min %d\n",
                positions, static_cast<long long>(ms), threads, threads == 1 ? "" : "s",
                nodes / (totalMs / 1000), double(sumDepth) / positions, minDepth);
    return 0;
}

// Lazy SMP's gain: nodes per second over all threads and the main thread's depth
// in a given time, then the time the main thread takes to a fixed depth.
int Threads(int64_t ms) {
    constexpr int FIXED_DEPTH = 12;
    for (int threads : {1, 2, 4}) Speed(ms, threads, false);
    for (int threads : {1, 2, 4}) {
        double totalMs = 0;
        uint64_t nodes = 0;
        for (size_t i = 0; i < BENCH_POSITIONS.size(); ++i) {
            Engine engine;
            SetUpBenchPosition(engine, i);
            SearchLimits limits = LimitsForLevel(MAX_LEVEL, 0);
            limits.timeMs = 0;
            limits.maxDepth = FIXED_DEPTH;
            limits.vcfDepth = 0;
            limits.vctDepth = 0;
            limits.defendVcf = false;
            limits.threads = threads;
            auto t0 = Clock::now();
            nodes += engine.Think(limits).nodes;
            totalMs += MsSince(t0);
        }
        std::printf("%zu bench positions to depth %d, %d thread%s: %.0f ms, %llu nodes\n",
                    BENCH_POSITIONS.size(), FIXED_DEPTH, threads, threads == 1 ? "" : "s", totalMs,
                    static_cast<unsigned long long>(nodes));
    }
    return 0;
}

int Tactics() {
    int solved = 0;
    double worstWinMs = 0;
    for (const Tactic& t : TACTICS_SUITE) {
        Engine engine(15);
        SetUpDiagram(engine, t.rows);
        Color me = engine.SideToMove();
        auto t0 = Clock::now();
        SearchResult r = engine.Think(LimitsForLevel(MAX_LEVEL, 0));
        double ms = MsSince(t0);
        bool ok;
        if (t.goal == Goal::WIN) {
            ok = r.decision == Decision::VCF || r.decision == Decision::VCT || r.decision == Decision::WIN ||
                 r.score >= WIN_THRESHOLD;
            worstWinMs = std::max(worstWinMs, ms);
        } else {
            Board after = engine.GetBoard();
            after.Play(r.best, me);
            ThreatSearch threats(after);
            ok = threats.FindVcf(Opponent(me), 40, 5'000'000) == NO_POS;
        }
        solved += ok;
        std::printf("%-10s %-6s move %2d,%-2d  %7.1f ms  %s\n", t.name,
                    t.goal == Goal::WIN ? "win" : "defend", PosX(r.best), PosY(r.best), ms,
                    ok ? "solved" : "NOT SOLVED");
    }
    std::printf("tactics solved %d/%zu, slowest forced win found in %.1f ms\n", solved, TACTICS_SUITE.size(),
                worstWinMs);
    return solved == int(TACTICS_SUITE.size()) ? 0 : 1;
}

int Answers() {
    for (int level : {2, 3, 4, 6, 8, 10}) {
        double maxMs = 0, sumMs = 0;
        int moves = 0;
        for (size_t i = 0; i < BENCH_POSITIONS.size(); ++i) {
            Engine engine;
            engine.Seed(i);
            SetUpBenchPosition(engine, i);
            // Four moves from each position, the engine answering itself.
            for (int k = 0; k < 4 && !engine.IsWin() && !engine.GetBoard().IsFull(); ++k) {
                auto t0 = Clock::now();
                engine.GenerateMove(level, 20'000);
                double ms = MsSince(t0);
                maxMs = std::max(maxMs, ms), sumMs += ms, ++moves;
            }
        }
        std::printf("level %2d: %3d moves, mean %7.1f ms, max %7.1f ms\n", level, moves, sumMs / moves,
                    maxMs);
    }
    // Moves the rules or the threat search decide come at once at level 10.
    double forcedMax = 0;
    for (const Tactic& t : TACTICS_SUITE) {
        if (t.goal != Goal::WIN) continue;
        Engine engine;
        SetUpDiagram(engine, t.rows);
        auto t0 = Clock::now();
        engine.GenerateMove(10, 20'000);
        forcedMax = std::max(forcedMax, MsSince(t0));
    }
    std::printf("level 10 on forced wins: max %.1f ms\n", forcedMax);
    // As the game calls it: the C library, which gives level 10 the device's spare cores.
    double libMax = 0, libSum = 0;
    int libMoves = 0;
    for (size_t i = 0; i < BENCH_POSITIONS.size(); ++i) {
        NewGame(15, 1);
        for (const auto& [x, y] : BENCH_POSITIONS[i]) HumanGo(x, y);
        auto t0 = Clock::now();
        GetMove(10, 20);
        double ms = MsSince(t0);
        libMax = std::max(libMax, ms), libSum += ms, ++libMoves;
    }
    Free();
    std::printf("level 10 through the C library (%u cores): %d moves, mean %.1f ms, max %.1f ms\n",
                std::thread::hardware_concurrency(), libMoves, libSum / libMoves, libMax);
    return 0;
}

long ReadStatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return -1;
}

int Memory() {
    std::printf("transposition table: %zu bytes (fixed)\n", TranspositionTable::MAX_BYTES);
    NewGame(15, 1);
    for (size_t i = 0; i < BENCH_POSITIONS[1].size(); ++i)
        HumanGo(BENCH_POSITIONS[1][i].first, BENCH_POSITIONS[1][i].second);
    for (int k = 0; k < 6; ++k) GetMove(10, 20);
    std::printf("after 6 level-10 moves: VmRSS %ld kB, VmHWM %ld kB\n", ReadStatusKb("VmRSS:"),
                ReadStatusKb("VmHWM:"));
    Free();
    std::printf("after Free: VmRSS %ld kB\n", ReadStatusKb("VmRSS:"));
    return 0;
}

int Cycles(int n) {
    auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) {
        NewGame(15, 1);
        HumanGo(7, 7);
        if (i % 100 == 0) GetMove(4, 20);
        Free();
    }
    std::printf("%d NewGame/Free cycles in %.0f ms\n", n, MsSince(t0));
    // Free while a strong search runs on another thread, as when the game scene is left.
    int rounds = 10;
    for (int i = 0; i < rounds; ++i) {
        NewGame(15, 1);
        for (const auto& [x, y] : BENCH_POSITIONS[i % BENCH_POSITIONS.size()]) HumanGo(x, y);
        std::atomic<int32_t> move{-2};
        std::thread worker([&] { move = GetMove(10, 20); });
        std::this_thread::sleep_for(std::chrono::milliseconds(5 * i));
        auto f0 = Clock::now();
        Free();
        double freeMs = MsSince(f0);
        worker.join();
        std::printf("free during search %d: Free returned after %.1f ms, search answered %d\n", i + 1, freeMs,
                    move.load());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc >= 2 ? argv[1] : "signature";
    int arg = argc >= 3 ? std::atoi(argv[2]) : 0;
    if (mode == "signature") return RunBench(std::cout, arg > 0 ? arg : BENCH_DEFAULT_DEPTH);
    if (mode == "speed") return Speed(arg > 0 ? arg : 1000);
    if (mode == "threads") return Threads(arg > 0 ? arg : 1000);
    if (mode == "tactics") return Tactics();
    if (mode == "answers") return Answers();
    if (mode == "memory") return Memory();
    if (mode == "cycles") return Cycles(arg > 0 ? arg : 1000);
    std::fprintf(stderr,
                 "usage: engine-bench signature [DEPTH] | speed [MS] | threads [MS] | tactics | answers | "
                 "memory | cycles [N]\n");
    return 2;
}
