// engine-match: plays two engine settings against each other over the
// balanced openings, each opening twice with colours swapped, in parallel
// games, and prints wins/draws/losses, the score and an Elo difference.
//
//   engine-match --a LEVEL[:MS] --b LEVEL[:MS] [--threads N] [--rounds R] [--verbose]
//
// LEVEL[:MS] is a strength level, optionally with its time per move in ms.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/engine/Openings.h"
#include "engine/api/Engine.h"

using namespace gomoku;

namespace {

struct Player {
  int level = 10;
  int64_t timeMs = 0;  // 0: the level's own time
  std::string Name() const {
    return "L" + std::to_string(level) + (timeMs ? "@" + std::to_string(timeMs) + "ms" : "");
  }
};

struct GameResult {
  int scoreA2 = 0;  // 2 win, 1 draw, 0 loss for player A
  int moves = 0;
  double maxMsA = 0, maxMsB = 0, sumMsA = 0, sumMsB = 0;
  int countA = 0, countB = 0;
};

Player ParsePlayer(const char* text) {
  Player p;
  p.level = std::atoi(text);
  if (const char* colon = std::strchr(text, ':')) p.timeMs = std::atoll(colon + 1);
  return p;
}

int64_t TimeFor(const Player& p) {
  return p.timeMs ? p.timeMs : SettingsForLevel(p.level).timeMs;
}

GameResult PlayGame(const Player& a, const Player& b, const bench::Opening& opening, bool aIsBlack, uint64_t seed) {
  // Each side keeps its own record, as two separate programs would.
  constexpr size_t TT_BYTES = size_t(32) << 20;
  Engine engineA(15, TT_BYTES), engineB(15, TT_BYTES);
  engineA.Seed(seed);
  engineB.Seed(seed * 7919 + 1);
  for (const auto& [x, y] : opening) {
    engineA.Play(x, y);
    engineB.Play(x, y);
  }
  GameResult r;
  // Three stones down: white is to move.
  bool aToMove = !aIsBlack;
  while (!engineA.GetBoard().IsFull()) {
    Engine& mover = aToMove ? engineA : engineB;
    Engine& other = aToMove ? engineB : engineA;
    const Player& p = aToMove ? a : b;
    auto t0 = std::chrono::steady_clock::now();
    Pos m = mover.GenerateMove(p.level, TimeFor(p));
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (aToMove) {
      r.maxMsA = std::max(r.maxMsA, ms), r.sumMsA += ms, ++r.countA;
    } else {
      r.maxMsB = std::max(r.maxMsB, ms), r.sumMsB += ms, ++r.countB;
    }
    other.Play(PosX(m), PosY(m));
    ++r.moves;
    if (mover.IsWin()) {
      r.scoreA2 = aToMove ? 2 : 0;
      return r;
    }
    aToMove = !aToMove;
  }
  r.scoreA2 = 1;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  Player a, b;
  int threads = 8, rounds = 1;
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--a" && i + 1 < argc) a = ParsePlayer(argv[++i]);
    else if (arg == "--b" && i + 1 < argc) b = ParsePlayer(argv[++i]);
    else if (arg == "--threads" && i + 1 < argc) threads = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--rounds" && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--verbose") verbose = true;
    else {
      std::fprintf(stderr, "usage: engine-match --a LEVEL[:MS] --b LEVEL[:MS] [--threads N] [--rounds R] [--verbose]\n");
      return 2;
    }
  }
  std::vector<bench::Opening> openings = bench::ThreeStoneOpenings();
  int games = int(openings.size()) * 2 * rounds;
  std::vector<GameResult> results(games);
  std::atomic<int> next{0};
  std::mutex printMutex;
  auto worker = [&] {
    for (int g; (g = next.fetch_add(1)) < games;) {
      const bench::Opening& opening = openings[(g / 2) % openings.size()];
      bool aIsBlack = g % 2 == 0;
      results[g] = PlayGame(a, b, opening, aIsBlack, 1000 + g);
      if (verbose) {
        std::lock_guard<std::mutex> lock(printMutex);
        const char* outcome = results[g].scoreA2 == 2 ? "A wins" : results[g].scoreA2 == 1 ? "draw" : "B wins";
        std::printf("game %3d opening %2d A %s  %-6s in %3d moves\n", g + 1, (g / 2) % int(openings.size()) + 1,
                    aIsBlack ? "black" : "white", outcome, results[g].moves);
        std::fflush(stdout);
      }
    }
  };
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) pool.emplace_back(worker);
  for (auto& t : pool) t.join();

  int wins = 0, draws = 0, losses = 0, countA = 0, countB = 0;
  double maxA = 0, maxB = 0, sumA = 0, sumB = 0;
  for (const GameResult& r : results) {
    (r.scoreA2 == 2 ? wins : r.scoreA2 == 1 ? draws : losses)++;
    maxA = std::max(maxA, r.maxMsA), maxB = std::max(maxB, r.maxMsB);
    sumA += r.sumMsA, sumB += r.sumMsB, countA += r.countA, countB += r.countB;
  }
  double n = games;
  double score = (wins + 0.5 * draws) / n;
  double var = (wins * std::pow(1 - score, 2) + draws * std::pow(0.5 - score, 2) + losses * std::pow(score, 2)) / n;
  double se = std::sqrt(var / n);
  auto elo = [](double s) {
    s = std::clamp(s, 0.001, 0.999);
    return -400.0 * std::log10(1.0 / s - 1.0);
  };
  std::printf("%s vs %s: games %d  +%d =%d -%d  score %.1f%%  Elo %+.0f [%+.0f, %+.0f]\n", a.Name().c_str(),
              b.Name().c_str(), games, wins, draws, losses, 100 * score, elo(score), elo(score - 1.96 * se),
              elo(score + 1.96 * se));
  std::printf("  move time A: mean %.1f ms, max %.1f ms;  B: mean %.1f ms, max %.1f ms\n", countA ? sumA / countA : 0.0,
              maxA, countB ? sumB / countB : 0.0, maxB);
  return 0;
}
