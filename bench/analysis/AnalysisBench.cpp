// The review's analysis of a 60-move match at the default 300 ms per position, on one core
// shared with a 60 Hz frame loop that polls the analyser every frame as the review screen
// does. Prints the analysis's wall time, the frame loop's work time alone and beside the
// worker, the stop latency, the worker's memory and how the moves were marked.
//
//   build/release/bin/analysis-bench [ms-per-position] [frame-work-ms] [list]
//
// `list` adds one line per move: the first mover's chance after it, its mark, the engine's move.
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "analysis/MatchAnalyser.h"
#include "bench/common/Measure.h"
#include "engine/api/Engine.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int MATCH_MOVES = 60;
constexpr auto FRAME = std::chrono::microseconds(16667);

// A match of the engine against itself at 20 ms a move, so the 300 ms review still finds
// moves to mark: the first that lasts MATCH_MOVES moves, cut there (unfinished, so the last
// position is searched in full too). Weaker levels lose within 20-40 moves.
records::MatchRecord PlayMatch() {
    records::MatchRecord longest;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        gomoku::Engine engine;
        engine.Seed(seed);
        records::MatchRecord record;
        record.id = "bench-" + std::to_string(seed);
        const int levels[2] = {10, 10};
        while (static_cast<int>(record.moves.size()) < MATCH_MOVES) {
            int side = static_cast<int>(record.moves.size()) % 2;
            gomoku::Pos move = engine.GenerateMove(levels[side], 20);
            if (move == gomoku::NO_POS) break;
            record.moves.push_back({gomoku::PosX(move), gomoku::PosY(move)});
            if (engine.IsWin()) break;
        }
        if (static_cast<int>(record.moves.size()) == MATCH_MOVES && !engine.IsWin()) return record;
        if (record.moves.size() > longest.moves.size()) longest = record;
    }
    return longest;
}

// Fixed arithmetic standing in for a frame's update and drawing.
volatile double sink;
void FrameWork(long iterations) {
    double x = 1;
    for (long i = 0; i < iterations; ++i) x = std::sqrt(x + static_cast<double>(i));
    sink = x;
}

long CalibrateFrameWork(double targetMs) {
    long iterations = 100000;
    for (;;) {
        auto t0 = Clock::now();
        FrameWork(iterations);
        double ms = bench::Ms(Clock::now() - t0);
        if (ms > 2) return static_cast<long>(iterations * targetMs / ms);
        iterations *= 2;
    }
}

struct FrameFigures {
    std::vector<double> workMs;
    int late = 0;  // frames that started more than a frame after their tick
};

// Runs frames on the wall clock until `keepGoing` says no; each frame polls the analyser.
template <class Poll>
FrameFigures RunFrames(long iterations, Poll keepGoing) {
    FrameFigures figures;
    auto tick = Clock::now();
    while (keepGoing()) {
        auto t0 = Clock::now();
        if (t0 - tick > FRAME) ++figures.late;
        FrameWork(iterations);
        figures.workMs.push_back(bench::Ms(Clock::now() - t0));
        tick += FRAME;
        if (tick < Clock::now())
            tick = Clock::now();  // a late frame does not make the next ones run back to back
        std::this_thread::sleep_until(tick);
    }
    return figures;
}

void PrintFrames(const char* label, FrameFigures figures) {
    std::vector<double>& t = figures.workMs;
    if (t.empty()) return;
    std::sort(t.begin(), t.end());
    std::printf("  %-26s %5zu frames: work %.2f ms median, %.2f ms p99, %.2f ms max; %d late\n", label,
                t.size(), t[t.size() / 2], t[t.size() * 99 / 100], t.back(), figures.late);
}

}  // namespace

int main(int argc, char** argv) {
    analysis::AnalysisBudget budget;
    if (argc > 1) budget.msPerPosition = std::max(1, std::atoi(argv[1]));
    double frameWorkMs = argc > 2 ? std::atof(argv[2]) : 5.0;
    bool list = argc > 3 && std::string(argv[3]) == "list";

    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(0, &one);
    sched_setaffinity(0, sizeof one, &one);  // the worker inherits it: one core for both

    records::MatchRecord match = PlayMatch();
    std::printf("match: %zu moves (engine against itself), %lld ms per position, one core\n",
                match.moves.size(), static_cast<long long>(budget.msPerPosition));

    long iterations = CalibrateFrameWork(frameWorkMs);
    int baselineFrames = 120;
    FrameFigures alone = RunFrames(iterations, [&] { return baselineFrames-- > 0; });

    long rssBefore = bench::StatusKiB();
    long rssPeak = rssBefore;
    analysis::MatchAnalyser analyser;
    auto start = Clock::now();
    analyser.Start(match, budget);
    float lastProgress = 0;
    bool monotonic = true;
    // Progress steps seen by the frames bound each position's time to within a frame.
    auto lastStep = start;
    double slowestMs = 0;
    FrameFigures beside = RunFrames(iterations, [&] {
        float progress = analyser.Progress();
        monotonic = monotonic && progress >= lastProgress;
        if (progress > lastProgress) {
            auto now = Clock::now();
            slowestMs = std::max(slowestMs, bench::Ms(now - lastStep));
            lastStep = now;
        }
        lastProgress = progress;
        rssPeak = std::max(rssPeak, bench::StatusKiB());
        return !analyser.Done();
    });
    double totalS = bench::Ms(Clock::now() - start) / 1000;
    if (!analyser.Finished()) {
        std::printf("analysis did not finish: %s\n", analyser.Error().c_str());
        return 1;
    }

    int marks[6] = {};
    int missed = 0;
    const char* names[6] = {"none", "best", "good", "inaccuracy", "mistake", "blunder"};
    const records::MatchRecord& result = analyser.Result();
    for (size_t i = 0; list && i < result.review.size(); ++i) {
        const records::MoveReview& review = result.review[i];
        std::printf(
            "  %2zu %s (%2d,%2d)  %.3f  %-10s best (%2d,%2d)%s\n", i + 1, i % 2 ? "W" : "B",
            result.moves[i].x, result.moves[i].y, review.firstMoverWinChance,
            names[static_cast<int>(review.mark)], review.best.x, review.best.y,
            review.missedWinIn ? (" missed five in " + std::to_string(review.missedWinIn)).c_str() : "");
    }
    for (const records::MoveReview& review : result.review) {
        ++marks[static_cast<int>(review.mark)];
        if (review.missedWinIn > 0) ++missed;
    }
    std::printf(
        "analysis: %.2f s for %zu positions (%.0f ms each on average, slowest %.0f ms within a frame), "
        "progress monotonic: %s\n",
        totalS, match.moves.size() + 1, totalS * 1000 / (match.moves.size() + 1), slowestMs,
        monotonic ? "yes" : "NO");
    std::printf("marks: %d best, %d good, %d inaccuracies, %d mistakes, %d blunders; %d missed wins\n",
                marks[1], marks[2], marks[3], marks[4], marks[5], missed);
    std::printf("worker memory: %+ld KiB resident at peak\n", rssPeak - rssBefore);
    std::printf("frame loop at 60 Hz, %.1f ms of work per frame, same core:\n", frameWorkMs);
    PrintFrames("alone", alone);
    PrintFrames("beside the analysis", beside);

    // Stop in the middle of a long search: how soon Done turns true.
    analysis::MatchAnalyser stopping;
    stopping.Start(match, {600000});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto stopAt = Clock::now();
    stopping.Stop();
    while (!stopping.Done()) std::this_thread::sleep_for(std::chrono::microseconds(100));
    std::printf("stop: Done %.1f ms after Stop, finished: %s\n", bench::Ms(Clock::now() - stopAt),
                stopping.Finished() ? "yes" : "no");
    return 0;
}
