// engine-match: plays two engine settings against each other over the
// balanced openings, each opening twice with colours swapped, in parallel
// games, and prints wins/draws/losses, the score and an Elo difference.
//
//   engine-match --a LEVEL[:MS] --b LEVEL[:MS] [--threads N] [--rounds R] [--verbose]
//   engine-match --a-brain PATH --b-brain PATH [--turn-ms MS] [--brain-threads N] ...
//
// LEVEL[:MS] is a strength level, optionally with its time per move in ms;
// PATH is a Gomocup brain (for example two builds of pbrain-gomoku), given
// MS per move (default 1000), and N searcher threads (INFO thread_num, default 1;
// --a-threads and --b-threads set one side's, a level's too).
// A brain that fails to answer loses the game. The result is A's score with
// its Elo difference and the 95 % interval from the games' own spread of
// results (wins, draws and losses), by the normal approximation.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/engine/BrainProcess.h"
#include "bench/engine/Openings.h"
#include "engine/api/Engine.h"

using namespace gomoku;

namespace {

// A player: an engine level (optionally with its own time per move) or a
// Gomocup brain program.
struct Player {
    int level = 10;
    int64_t timeMs = 0;  // 0: the level's own time
    int threads = 0;     // searcher threads (thread_num for a brain); 0: --brain-threads, else 1
    std::string brain;   // path of a pbrain program, empty for an engine level
    std::string Name() const {
        std::string t = threads > 1 ? "x" + std::to_string(threads) : "";
        if (!brain.empty()) return brain.substr(brain.find_last_of('/') + 1) + t;
        return "L" + std::to_string(level) + (timeMs ? "@" + std::to_string(timeMs) + "ms" : "") + t;
    }
};

struct GameResult {
    int scoreA2 = 0;  // 2 win, 1 draw, 0 loss for player A
    int moves = 0;
    double maxMsA = 0, maxMsB = 0, sumMsA = 0, sumMsB = 0;
    int countA = 0, countB = 0;
};

Player ParsePlayer(const char* text, int threads) {
    Player p;
    p.threads = threads;
    p.level = std::atoi(text);
    if (const char* colon = std::strchr(text, ':')) p.timeMs = std::atoll(colon + 1);
    return p;
}

int64_t TimeFor(const Player& p) {
    return p.timeMs ? p.timeMs : SettingsForLevel(p.level).timeMs;
}

// One side of a game. Move() gets the opponent's last move (NO_POS for none)
// and answers a crossing, or NO_POS when it failed to answer.
class Side {
public:
    virtual ~Side() = default;
    virtual Pos Move(const Board& judge, Pos last) = 0;
};

class EngineSide : public Side {
public:
    EngineSide(const Player& p, const bench::Opening& opening, uint64_t seed)
        : player(p), engine(15, TT_BYTES) {
        engine.Seed(seed);
        engine.SetSearchThreads(std::max(1, p.threads));
        for (const auto& [x, y] : opening) engine.Play(x, y);
    }
    Pos Move(const Board&, Pos last) override {
        if (last != NO_POS) engine.Play(PosX(last), PosY(last));
        return engine.GenerateMove(player.level, TimeFor(player));
    }

private:
    static constexpr size_t TT_BYTES = size_t(32) << 20;
    Player player;
    Engine engine;
};

class BrainSide : public Side {
public:
    BrainSide(const Player& p, int64_t turnMs, int threads) : process(p.brain), turnMs(turnMs) {
        process.Send("START 15");
        ready = process.ReadAnswer(5000) == std::optional<std::string>("OK");
        if (threads > 1) process.Send("INFO thread_num " + std::to_string(threads));
        process.Send("INFO timeout_turn " + std::to_string(turnMs));
        process.Send("INFO timeout_match 0");
        process.Send("INFO rule 0");
    }
    Pos Move(const Board& judge, Pos last) override {
        if (!ready) return NO_POS;
        if (first) {
            // The whole position once, in play order; then one TURN per move.
            first = false;
            Color own = judge.StoneCount() % 2 == 0 ? BLACK : WHITE;
            process.Send("BOARD");
            for (int i = 0; i < judge.StoneCount(); ++i) {
                Pos q = judge.MoveAt(i);
                process.Send(std::to_string(PosX(q)) + "," + std::to_string(PosY(q)) + "," +
                             (judge.At(q) == own ? "1" : "2"));
            }
            process.Send("DONE");
        } else {
            process.Send("TURN " + std::to_string(PosX(last)) + "," + std::to_string(PosY(last)));
        }
        std::optional<std::string> answer = process.ReadAnswer(int(turnMs) * 2 + 1000);
        int x, y;
        if (!answer || std::sscanf(answer->c_str(), "%d,%d", &x, &y) != 2 || !judge.Contains(x, y))
            return NO_POS;
        return MakePos(x, y);
    }

private:
    bench::BrainProcess process;
    int64_t turnMs;
    bool ready = false;
    bool first = true;
};

int brainThreads = 1;

std::unique_ptr<Side> MakeSide(const Player& p, const bench::Opening& opening, uint64_t seed,
                               int64_t turnMs) {
    if (!p.brain.empty()) return std::make_unique<BrainSide>(p, turnMs, p.threads ? p.threads : brainThreads);
    return std::make_unique<EngineSide>(p, opening, seed);
}

GameResult PlayGame(const Player& a, const Player& b, const bench::Opening& opening, bool aIsBlack,
                    uint64_t seed, int64_t turnMs) {
    Engine judge(15, 1 << 16);
    for (const auto& [x, y] : opening) judge.Play(x, y);
    std::unique_ptr<Side> sideA = MakeSide(a, opening, seed, turnMs);
    std::unique_ptr<Side> sideB = MakeSide(b, opening, seed * 7919 + 1, turnMs);
    GameResult r;
    // Three stones down: white is to move.
    bool aToMove = !aIsBlack;
    Pos last = NO_POS;
    while (!judge.GetBoard().IsFull()) {
        Side& mover = aToMove ? *sideA : *sideB;
        auto t0 = std::chrono::steady_clock::now();
        Pos m = mover.Move(judge.GetBoard(), last);
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (aToMove) {
            r.maxMsA = std::max(r.maxMsA, ms), r.sumMsA += ms, ++r.countA;
        } else {
            r.maxMsB = std::max(r.maxMsB, ms), r.sumMsB += ms, ++r.countB;
        }
        // No answer, or an illegal one, loses the game.
        if (m == NO_POS || !judge.Play(PosX(m), PosY(m))) {
            r.scoreA2 = aToMove ? 0 : 2;
            return r;
        }
        ++r.moves;
        if (judge.IsWin()) {
            r.scoreA2 = aToMove ? 2 : 0;
            return r;
        }
        last = m;
        aToMove = !aToMove;
    }
    r.scoreA2 = 1;
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    Player a, b;
    int threads = 8, rounds = 1;
    int64_t turnMs = 1000;
    int maxGames = 0;  // 0: every opening, both colours
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--a" && i + 1 < argc)
            a = ParsePlayer(argv[++i], a.threads);
        else if (arg == "--b" && i + 1 < argc)
            b = ParsePlayer(argv[++i], b.threads);
        else if (arg == "--threads" && i + 1 < argc)
            threads = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--a-brain" && i + 1 < argc)
            a.brain = argv[++i];
        else if (arg == "--b-brain" && i + 1 < argc)
            b.brain = argv[++i];
        else if (arg == "--turn-ms" && i + 1 < argc)
            turnMs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--brain-threads" && i + 1 < argc)
            brainThreads = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--a-threads" && i + 1 < argc)
            a.threads = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--b-threads" && i + 1 < argc)
            b.threads = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--games" && i + 1 < argc)
            maxGames = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--verbose")
            verbose = true;
        else {
            std::fprintf(
                stderr,
                "usage: engine-match (--a LEVEL[:MS] | --a-brain PATH) (--b LEVEL[:MS] | --b-brain PATH)\n"
                "                    [--turn-ms MS] [--brain-threads N] [--threads N] [--rounds R] [--games "
                "N]\n"
                "                    [--verbose]\n");
            return 2;
        }
    }
    std::vector<bench::Opening> openings = bench::ThreeStoneOpenings();
    int games = int(openings.size()) * 2 * rounds;
    if (maxGames > 0) games = std::min(games, maxGames);
    std::vector<GameResult> results(games);
    std::atomic<int> next{0};
    std::mutex printMutex;
    auto worker = [&] {
        for (int g; (g = next.fetch_add(1)) < games;) {
            const bench::Opening& opening = openings[(g / 2) % openings.size()];
            bool aIsBlack = g % 2 == 0;
            results[g] = PlayGame(a, b, opening, aIsBlack, 1000 + g, turnMs);
            if (verbose) {
                std::lock_guard<std::mutex> lock(printMutex);
                const char* outcome = results[g].scoreA2 == 2   ? "A wins"
                                      : results[g].scoreA2 == 1 ? "draw"
                                                                : "B wins";
                std::printf("game %3d opening %2d A %s  %-6s in %3d moves\n", g + 1,
                            (g / 2) % int(openings.size()) + 1, aIsBlack ? "black" : "white", outcome,
                            results[g].moves);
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
    double var =
        (wins * std::pow(1 - score, 2) + draws * std::pow(0.5 - score, 2) + losses * std::pow(score, 2)) / n;
    double se = std::sqrt(var / n);
    auto elo = [](double s) {
        s = std::clamp(s, 0.001, 0.999);
        return -400.0 * std::log10(1.0 / s - 1.0);
    };
    double low = elo(score - 1.96 * se), high = elo(score + 1.96 * se);
    std::printf("%s vs %s: games %d  +%d =%d -%d  score %.1f%% +- %.1f%%  Elo %+.0f +- %.0f [%+.0f, %+.0f]\n",
                a.Name().c_str(), b.Name().c_str(), games, wins, draws, losses, 100 * score, 100 * 1.96 * se,
                elo(score), (high - low) / 2, low, high);
    std::printf("  move time A: mean %.1f ms, max %.1f ms;  B: mean %.1f ms, max %.1f ms\n",
                countA ? sumA / countA : 0.0, maxA, countB ? sumB / countB : 0.0, maxB);
    return 0;
}
