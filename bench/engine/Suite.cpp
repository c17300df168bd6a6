// engine-suite: builds and runs the position suites (must-defend, continuous fours).
//
//   engine-suite run FILE MS [--threads N] [--search-threads T] [--nodes N] [--verbose]
//       level 10 on every position within MS per move (or N nodes, no clock): solved counts
//   engine-suite make-defend OUT COUNT [--threads N] [--proof-ms MS] [--game-ms MS]
//   engine-suite make-vcf OUT COUNT [--threads N] [--game-ms MS]
//       plays level-10 games against itself from the balanced openings and keeps
//       positions whose answers the threat search proves (see docs/engine.md)

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench/engine/Openings.h"
#include "engine/api/Engine.h"
#include "engine/bench/PositionSuite.h"
#include "engine/search/Level.h"
#include "engine/search/MoveGen.h"
#include "engine/threat/ThreatSearch.h"

using namespace gomoku;

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

struct Options {
    int threads = 4;
    int searchThreads = 1;
    int64_t proofMs = 30'000;
    int64_t gameMs = 150;
    uint64_t nodes = 0;
    bool verbose = false;
};

// Threat-search settings for proofs: deep and wide, far beyond what a move's search uses.
constexpr int PROOF_VCT_DEPTH = 14;
constexpr int PROOF_VCF_DEPTH = 40;
constexpr uint64_t QUICK_PROOF_NODES = 20'000;
// A must-defend position keeps at most this many unrefuted moves.
constexpr size_t MAX_ANSWERS = 4;
constexpr size_t MAX_SURVIVORS = 8;
constexpr uint64_t UNLIMITED = ~uint64_t(0);

std::vector<std::pair<int, int>> MoveList(const Board& board, int count) {
    std::vector<std::pair<int, int>> moves;
    for (int i = 0; i < count; ++i) moves.push_back({PosX(board.MoveAt(i)), PosY(board.MoveAt(i))});
    return moves;
}

Color ToMove(const Board& board) {
    return board.StoneCount() % 2 == 0 ? BLACK : WHITE;
}

bool WinsByVct(Board& board, Color attacker, uint64_t nodes,
               Clock::time_point deadline = Clock::time_point::max()) {
    ThreatSearch threats(board, nullptr, deadline);
    return threats.FindVct(attacker, PROOF_VCT_DEPTH, 24, nodes) != NO_POS;
}

// The side to move faces a forced win it must stop, has none of its own, and no
// threat on the board tells it where: the moves the rules leave are all quiet.
bool IsDefenceCandidate(Board& board) {
    Color me = ToMove(board), opp = Opponent(me);
    std::vector<Pos> moves;
    if (GenerateMoves(board, me, moves) != MoveSet::ALL) return false;
    if (board.ThreatCount(me, T_FLEX4) || board.ThreatCount(me, T_FIVE)) return false;
    ThreatSearch threats(board);
    if (threats.FindVcf(me, PROOF_VCF_DEPTH, 200'000) != NO_POS) return false;
    if (WinsByVct(board, me, 200'000)) return false;
    return WinsByVct(board, opp, 1'000'000);
}

// Every empty crossing the opponent's forced win does not answer; empty when more than MAX_ANSWERS.
std::vector<Pos> UnrefutedDefences(Board& board, int64_t proofMs) {
    Color me = ToMove(board), opp = Opponent(me);
    std::vector<Pos> survivors;
    for (Pos m : board.AllCrossings()) {
        if (!board.IsEmpty(m)) continue;
        board.Play(m, me);
        bool lost = WinsByVct(board, opp, QUICK_PROOF_NODES);
        board.Undo();
        if (!lost) survivors.push_back(m);
        if (survivors.size() > MAX_SURVIVORS) return {};
    }
    if (survivors.empty()) return {};
    // The long proofs share the position's budget.
    int64_t each = proofMs / int64_t(survivors.size());
    std::vector<Pos> answers;
    for (Pos m : survivors) {
        board.Play(m, me);
        bool lost = WinsByVct(board, opp, UNLIMITED, Clock::now() + std::chrono::milliseconds(each));
        board.Undo();
        if (!lost) answers.push_back(m);
        if (answers.size() > MAX_ANSWERS) return {};
    }
    return answers;
}

// The side to move wins by continuous fours, not in three fours or fewer, and
// nothing of the opponent's interferes.
bool IsVcfCandidate(Board& board) {
    Color me = ToMove(board), opp = Opponent(me);
    if (board.ThreatCount(me, T_FIVE) || board.ThreatCount(me, T_FLEX4) || board.ThreatCount(opp, T_FIVE))
        return false;
    ThreatSearch threats(board);
    if (threats.FindVcf(me, 3, UNLIMITED) != NO_POS) return false;
    return threats.FindVcf(me, PROOF_VCF_DEPTH, 2'000'000) != NO_POS;
}

// Every four that starts a continuous-four win.
std::vector<Pos> VcfFirstMoves(Board& board) {
    Color me = ToMove(board), opp = Opponent(me);
    std::vector<Pos> fours, answers;
    board.ForEachThreat(me, true, [&](Pos q) { fours.push_back(q); });
    for (Pos m : fours) {
        board.Play(m, me);
        bool win = board.ThreatCount(me, T_FIVE) >= 2;
        if (!win) {
            Pos block = board.FindThreatNear(me, T_FIVE, m);
            board.Play(block, opp);
            ThreatSearch threats(board);
            win = !board.LastMoveWon() && threats.FindVcf(me, PROOF_VCF_DEPTH, 2'000'000) != NO_POS;
            board.Undo();
        }
        board.Undo();
        if (win) answers.push_back(m);
    }
    return answers;
}

// Plays level-10 games against itself and hands each position to `examine`
// until it says enough.
template <typename Examine>
void PlayGames(const Options& opt, int limit, Examine examine) {
    std::vector<bench::Opening> openings = bench::ThreeStoneOpenings();
    std::atomic<int> next{0};
    std::atomic<bool> done{false};
    auto worker = [&] {
        for (int g; !done && (g = next.fetch_add(1)) < limit;) {
            Engine engine(15, size_t(32) << 20);
            engine.Seed(5000 + g);
            for (const auto& [x, y] : openings[g % openings.size()]) engine.Play(x, y);
            // Games vary by the time each side gets, so the same opening plays out differently.
            int64_t ms[2] = {opt.gameMs * (1 + g / int(openings.size()) % 3), opt.gameMs};
            while (!engine.IsWin() && !engine.GetBoard().IsFull() && !done) {
                Board copy = engine.GetBoard();
                if (!examine(copy, g)) {
                    done = true;
                    break;
                }
                engine.GenerateMove(MAX_LEVEL, ms[engine.GetBoard().StoneCount() % 2]);
            }
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < opt.threads; ++t) pool.emplace_back(worker);
    for (auto& t : pool) t.join();
}

int Make(bool defend, const std::string& out, int count, const Options& opt) {
    std::ofstream file(out, std::ios::app);
    if (!file) {
        std::fprintf(stderr, "engine-suite: cannot write %s\n", out.c_str());
        return 1;
    }
    std::mutex mutex;
    std::set<uint64_t> seen;
    std::vector<int> perGame(10000, 0);
    int found = 0;
    PlayGames(opt, 10000, [&](Board& board, int game) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (found >= count) return false;
            // A few positions per game keep the suite varied.
            if (perGame[game] >= 3 || board.StoneCount() < 8 || seen.count(board.Hash())) return true;
        }
        auto t0 = Clock::now();
        std::vector<Pos> answers;
        std::string budget;
        if (defend) {
            if (!IsDefenceCandidate(board)) return true;
            answers = UnrefutedDefences(board, opt.proofMs);
            char text[160];
            std::snprintf(text, sizeof text, "every other move loses to a VCT (%.0f s of threat search)",
                          MsSince(t0) / 1000);
            budget = text;
        } else {
            if (!IsVcfCandidate(board)) return true;
            answers = VcfFirstMoves(board);
            budget = "VCF, 2M nodes per proof";
        }
        if (answers.empty()) return true;
        SuitePosition p;
        p.moves = MoveList(board, board.StoneCount());
        for (Pos a : answers) p.answers.push_back({PosX(a), PosY(a)});
        p.budget = budget;
        std::lock_guard<std::mutex> lock(mutex);
        if (found >= count || seen.count(board.Hash())) return found < count;
        seen.insert(board.Hash());
        ++perGame[game];
        ++found;
        file << FormatSuiteLine(p) << std::endl;
        std::printf("%d/%d  game %d  stones %d  answers %zu  %.1f s\n", found, count, game,
                    board.StoneCount(), answers.size(), MsSince(t0) / 1000);
        std::fflush(stdout);
        return found < count;
    });
    return 0;
}

int Run(const std::string& path, int64_t ms, const Options& opt) {
    std::vector<SuitePosition> suite;
    try {
        suite = LoadSuite(path);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "engine-suite: %s\n", e.what());
        return 1;
    }
    std::vector<char> solved(suite.size(), 0);
    std::vector<double> spent(suite.size(), 0);
    std::atomic<size_t> next{0};
    std::mutex printMutex;
    auto worker = [&] {
        Engine engine(15);
        for (size_t i; (i = next.fetch_add(1)) < suite.size();) {
            SetUpSuitePosition(engine, suite[i]);
            auto t0 = Clock::now();
            SearchResult r = engine.Think(SuiteLimits(opt.nodes ? 0 : ms, opt.nodes, opt.searchThreads));
            spent[i] = MsSince(t0);
            solved[i] = IsSuiteAnswer(suite[i], r.best);
            if (opt.verbose) {
                std::lock_guard<std::mutex> lock(printMutex);
                std::printf("line %4d  move %2d,%-2d  depth %2d  %7.1f ms  %s\n", suite[i].line, PosX(r.best),
                            PosY(r.best), r.depth, spent[i], solved[i] ? "solved" : "NOT SOLVED");
            }
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < opt.threads; ++t) pool.emplace_back(worker);
    for (auto& t : pool) t.join();
    int count = int(std::count(solved.begin(), solved.end(), 1));
    double maxMs = suite.empty() ? 0 : *std::max_element(spent.begin(), spent.end());
    std::string budget = opt.nodes ? std::to_string(opt.nodes) + " nodes" : std::to_string(ms) + " ms";
    std::printf("%s at %s: solved %d/%zu (%.1f%%), slowest answer %.0f ms\n", path.c_str(), budget.c_str(),
                count, suite.size(), suite.empty() ? 0.0 : 100.0 * count / suite.size(), maxMs);
    return 0;
}

int Usage() {
    std::fprintf(
        stderr,
        "usage: engine-suite run FILE MS [--threads N] [--search-threads T] [--nodes N] [--verbose]\n"
        "       engine-suite make-defend OUT COUNT [--threads N] [--proof-ms MS] [--game-ms MS]\n"
        "       engine-suite make-vcf OUT COUNT [--threads N] [--game-ms MS]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return Usage();
    std::string mode = argv[1], path = argv[2];
    long number = std::atol(argv[3]);
    Options opt;
    for (int i = 4; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&] { return i + 1 < argc ? std::atoll(argv[++i]) : -1; };
        if (arg == "--threads")
            opt.threads = int(std::max<long long>(1, value()));
        else if (arg == "--search-threads")
            opt.searchThreads = int(std::max<long long>(1, value()));
        else if (arg == "--proof-ms")
            opt.proofMs = std::max<long long>(1, value());
        else if (arg == "--game-ms")
            opt.gameMs = std::max<long long>(1, value());
        else if (arg == "--nodes")
            opt.nodes = uint64_t(std::max<long long>(1, value()));
        else if (arg == "--verbose")
            opt.verbose = true;
        else
            return Usage();
    }
    if (number <= 0) return Usage();
    if (mode == "run") {
        opt.threads = std::min(opt.threads, 4);
        return Run(path, number, opt);
    }
    if (mode == "make-defend") return Make(true, path, int(number), opt);
    if (mode == "make-vcf") return Make(false, path, int(number), opt);
    return Usage();
}
