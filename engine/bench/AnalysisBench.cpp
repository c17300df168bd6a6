// Figures for Engine::Analyse and the fit of its win-chance scale.
//   engine-analysis-bench figures [MS]         the bench and tactics positions analysed at MS
//                                               (default 300): result, nodes and time each
//   engine-analysis-bench calibrate [GAMES] [NODES] [THREADS]
//                                               self-play from random openings, every position
//                                               analysed within NODES; fits the scale of the
//                                               logistic to the games' results
// Prints only; nothing here runs in the tests.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/api/Engine.h"
#include "engine/bench/BenchPositions.h"
#include "engine/bench/TacticsSuite.h"

namespace gomoku {
namespace {

std::string Move(Pos p) {
    if (p == NO_POS) return "-";
    return std::to_string(PosX(p)) + "," + std::to_string(PosY(p));
}

void PrintAnalysis(const char* name, const PositionAnalysis& a) {
    std::string line;
    for (size_t i = 0; i < a.line.size() && i < 8; ++i) line += Move(a.line[i]) + " ";
    std::printf("%-10s best %-5s score %6d chance %.3f win %2d loss %2d depth %2d nodes %9llu %4lld ms  %s\n",
                name, Move(a.best).c_str(), a.score, a.winChance, a.winInMoves, a.lossInMoves, a.depth,
                static_cast<unsigned long long>(a.nodes), static_cast<long long>(a.elapsedMs), line.c_str());
}

int Figures(int64_t ms) {
    Engine engine(15, size_t(16) << 20);
    AnalysisLimits limits;
    limits.timeMs = ms;
    uint64_t totalNodes = 0;
    int64_t totalMs = 0, maxMs = 0;
    int count = 0;
    auto account = [&](const PositionAnalysis& a) {
        totalNodes += a.nodes;
        totalMs += a.elapsedMs;
        maxMs = std::max(maxMs, a.elapsedMs);
        ++count;
    };
    for (size_t i = 0; i < BENCH_POSITIONS.size(); ++i) {
        engine.NewGame(15);
        for (const auto& [x, y] : BENCH_POSITIONS[i]) engine.Play(x, y);
        PositionAnalysis a = engine.Analyse(limits);
        PrintAnalysis(("bench " + std::to_string(i + 1)).c_str(), a);
        account(a);
    }
    for (const Tactic& t : TACTICS_SUITE) {
        SetUpDiagram(engine, t.rows);
        PositionAnalysis a = engine.Analyse(limits);
        PrintAnalysis(t.name, a);
        account(a);
    }
    std::printf("positions %d  mean nodes %llu  mean time %lld ms  max time %lld ms\n", count,
                static_cast<unsigned long long>(totalNodes / std::max(count, 1)),
                static_cast<long long>(totalMs / std::max(count, 1)), static_cast<long long>(maxMs));

    // The stop flag: a 60 s analysis of each bench position stopped after 50 ms.
    int64_t worstUs = 0, sumUs = 0;
    for (size_t i = 0; i < BENCH_POSITIONS.size(); ++i) {
        engine.NewGame(15);
        for (const auto& [x, y] : BENCH_POSITIONS[i]) engine.Play(x, y);
        std::atomic<bool> stop{false};
        AnalysisLimits longRun;
        longRun.timeMs = 60'000;
        longRun.stop = &stop;
        std::chrono::steady_clock::time_point raised;
        std::thread worker([&] { engine.Analyse(longRun); });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        raised = std::chrono::steady_clock::now();
        stop = true;
        worker.join();
        int64_t us =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - raised)
                .count();
        worstUs = std::max(worstUs, us);
        sumUs += us;
    }
    std::printf("stop flag: returned %.2f ms after it was raised on average, %.2f ms at most\n",
                sumUs / 1000.0 / double(BENCH_POSITIONS.size()), worstUs / 1000.0);
    return 0;
}

// One analysed position: the score for the side to move and that side's final result.
struct Sample {
    int score;
    double result;  // 1 win, 0.5 draw, 0 loss
};

// Plays one game at full strength from a random opening: black in the centre, then
// `openingStones` more stones in the 5x5 centre, alternating. Every later position is
// analysed within `nodes`; the game's moves are the analysis' best moves.
struct Game {
    std::vector<Sample> samples;
    Color winner = EMPTY;  // EMPTY: drawn
};

Game PlayGame(uint64_t seed, uint64_t nodes) {
    std::mt19937_64 rng(seed);
    Engine engine(15, size_t(16) << 20);
    engine.NewGame(15);
    engine.Play(7, 7);
    int openingStones = 2 + int(rng() % 3);
    while (engine.GetBoard().StoneCount() < 1 + openingStones) {
        int x = 5 + int(rng() % 5), y = 5 + int(rng() % 5);
        engine.Play(x, y);  // a taken crossing is refused and drawn again
    }
    AnalysisLimits limits;
    limits.timeMs = 0;
    limits.maxNodes = nodes;
    struct Pending {
        int score;
        Color mover;
    };
    std::vector<Pending> pending;
    Color winner = EMPTY;
    while (!engine.GetBoard().IsFull()) {
        PositionAnalysis a = engine.Analyse(limits);
        if (a.best == NO_POS) break;
        // Proven results map to 0 or 1 exactly: only open positions inform the scale.
        if (a.winInMoves == 0 && a.lossInMoves == 0 && std::abs(a.score) < WIN_THRESHOLD)
            pending.push_back({a.score, engine.SideToMove()});
        Color mover = engine.SideToMove();
        engine.Play(PosX(a.best), PosY(a.best));
        if (engine.IsWin()) {
            winner = mover;
            break;
        }
    }
    Game game;
    game.winner = winner;
    for (const Pending& p : pending)
        game.samples.push_back({p.score, winner == EMPTY ? 0.5 : winner == p.mover ? 1.0 : 0.0});
    return game;
}

double LogLoss(const std::vector<Sample>& samples, double scale) {
    double sum = 0;
    for (const Sample& s : samples) {
        double p = 1 / (1 + std::exp(-s.score / scale));
        p = std::clamp(p, 1e-9, 1 - 1e-9);
        sum -= s.result * std::log(p) + (1 - s.result) * std::log(1 - p);
    }
    return sum / double(samples.size());
}

// The scale that minimises the log-loss: it is smooth and single-dipped in the scale, so a
// golden-section search finds it.
double FitScale(const std::vector<Sample>& samples) {
    double lo = 20, hi = 5000;
    const double phi = (std::sqrt(5.0) - 1) / 2;
    for (int i = 0; i < 60; ++i) {
        double a = hi - phi * (hi - lo), b = lo + phi * (hi - lo);
        if (LogLoss(samples, a) < LogLoss(samples, b))
            hi = b;
        else
            lo = a;
    }
    return (lo + hi) / 2;
}

int Calibrate(int games, uint64_t nodes, int threads) {
    std::vector<Game> played(size_t(std::max(games, 0)));
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (int g; (g = next++) < games;) played[size_t(g)] = PlayGame(0x5eed0000u + uint64_t(g), nodes);
        });
    for (std::thread& w : workers) w.join();
    std::vector<std::vector<Sample>> byGame;
    std::vector<Sample> samples;
    int blackWins = 0, whiteWins = 0;
    for (const Game& game : played) {
        byGame.push_back(game.samples);
        samples.insert(samples.end(), game.samples.begin(), game.samples.end());
        blackWins += game.winner == BLACK;
        whiteWins += game.winner == WHITE;
    }
    if (samples.empty()) {
        std::printf("no samples\n");
        return 1;
    }
    double scale = FitScale(samples);
    // Positions of one game are not independent: resample whole games for the interval.
    std::mt19937_64 rng(1);
    std::vector<double> fits;
    for (int r = 0; r < 100; ++r) {
        std::vector<Sample> resampled;
        for (int g = 0; g < games; ++g) {
            const auto& game = byGame[rng() % byGame.size()];
            resampled.insert(resampled.end(), game.begin(), game.end());
        }
        if (!resampled.empty()) fits.push_back(FitScale(resampled));
    }
    std::sort(fits.begin(), fits.end());
    std::printf("games %d (black won %d, white %d, drawn %d)  positions %zu  nodes per position %llu\n",
                games, blackWins, whiteWins, games - blackWins - whiteWins, samples.size(),
                static_cast<unsigned long long>(nodes));
    std::printf(
        "fitted scale %.0f (games resampled: 90%% within %.0f..%.0f)  log-loss %.4f (scale %.0f: %.4f, "
        "coin: %.4f)\n",
        scale, fits[fits.size() * 5 / 100], fits[fits.size() * 95 / 100], LogLoss(samples, scale),
        WIN_CHANCE_SCALE, LogLoss(samples, WIN_CHANCE_SCALE), std::log(2.0));
    // Calibration by score band: predicted against observed.
    const int edges[] = {-100000, -1500, -800, -400, -150, 150, 400, 800, 1500, 100000};
    for (int b = 0; b + 1 < int(std::size(edges)); ++b) {
        double predicted = 0, observed = 0;
        int n = 0;
        for (const Sample& s : samples)
            if (s.score >= edges[b] && s.score < edges[b + 1]) {
                predicted += 1 / (1 + std::exp(-s.score / scale));
                observed += s.result;
                ++n;
            }
        if (n)
            std::printf("  score [%6d, %6d)  positions %5d  predicted %.3f  observed %.3f\n", edges[b],
                        edges[b + 1], n, predicted / n, observed / n);
    }
    return 0;
}

}  // namespace
}  // namespace gomoku

int main(int argc, char** argv) {
    std::string mode = argc >= 2 ? argv[1] : "figures";
    auto arg = [&](int i, long long fallback) { return argc > i ? std::atoll(argv[i]) : fallback; };
    if (mode == "figures") return gomoku::Figures(arg(2, 300));
    if (mode == "calibrate")
        return gomoku::Calibrate(int(arg(2, 200)), uint64_t(arg(3, 20000)), std::clamp(int(arg(4, 4)), 1, 4));
    std::fprintf(stderr, "usage: engine-analysis-bench figures [MS] | calibrate [GAMES] [NODES] [THREADS]\n");
    return 2;
}
