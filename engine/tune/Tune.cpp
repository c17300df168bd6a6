// engine-tune: fits the evaluation's weights (engine/eval/EvalWeights.h) to the
// results of fast self-play games by logistic regression.
//
//   engine-tune play GAMES NODES THREADS DATA   plays GAMES games (each move searched
//                                               within NODES), writes every open position's
//                                               shape counts and the game's result to DATA,
//                                               then fits and prints the weights
//   engine-tune fit DATA [RIDGE]                fits the weights to DATA again (RIDGE: the
//                                               pull towards the current table, default 1e-4)
//
// A position is described, for the side to move and for the side waiting, by how many
// (crossing, line) pairs have each line shape and how many crossings have each
// combination, plus the three tempo conditions of the evaluation. The probability that
// the side to move wins is modelled as 1 / (1 + e^-(w.x / s)) with s = TABLE_SCALE, the
// units the table was first fitted in, so refits keep the same units. (The scale of a
// searched score, WIN_CHANCE_SCALE, is larger: fit it with engine-analysis-bench calibrate.)
// Weights are pulled towards the current table (a ridge term), so shapes that are rare in
// the data keep their values. Prints only; nothing here runs in the tests.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/api/Engine.h"
#include "engine/eval/EvalWeights.h"
#include "engine/search/Level.h"

namespace gomoku {
namespace {

// Feature layout: line shapes P_B1..P_F4 and combinations T_TWO..T_43 for the side to
// move, the same for the side waiting, the three tempo conditions, and last the mover's
// colour (+1 black, -1 white): the first move's edge.
constexpr int LINE_FIRST = P_B1, LINE_LAST = P_F4;  // fives decide the game: not fitted
constexpr int CELL_FIRST = T_TWO, CELL_LAST = T_43;
constexpr int LINES = LINE_LAST - LINE_FIRST + 1;
constexpr int CELLS_FITTED = CELL_LAST - CELL_FIRST + 1;
constexpr int PER_SIDE = LINES + CELLS_FITTED;
constexpr int TEMPO = 3;
constexpr int FEATURES = 2 * PER_SIDE + TEMPO + 1;
constexpr int BLACK_FEATURE = FEATURES - 1;

using Features = std::vector<double>;

// Evaluation units per step of the static evaluation's log-odds.
constexpr double TABLE_SCALE = 265;
// Pull towards the current table, per squared evaluation unit (in logit units, scaled).
constexpr double DEFAULT_RIDGE = 1e-4;

struct Sample {
    Features x;
    double result;  // for the side to move: 1 win, 0.5 draw, 0 loss
};

bool Decided(const Board& b, Color me) {
    Color opp = Opponent(me);
    return b.ThreatCount(me, T_FIVE) || b.ThreatCount(me, T_FLEX4) || b.ThreatCount(opp, T_FIVE);
}

Features Describe(const Board& b, Color me) {
    Features x(FEATURES, 0.0);
    Color opp = Opponent(me);
    for (Pos q : b.AllCrossings()) {
        if (!b.IsEmpty(q)) continue;
        for (int side = 0; side < 2; ++side) {
            Color c = side == 0 ? me : opp;
            double* f = x.data() + side * PER_SIDE;
            for (int d = 0; d < DIRECTIONS; ++d) {
                int p = b.LinePatternAt(c, q, d);
                if (p >= LINE_FIRST && p <= LINE_LAST) f[p - LINE_FIRST] += 1;
            }
            int t = b.ThreatAt(c, q);
            if (t >= CELL_FIRST && t <= CELL_LAST) f[LINES + t - CELL_FIRST] += 1;
        }
    }
    // The same conditions as Search::Evaluate's tempo terms.
    int oppFours = b.ThreatCount(opp, T_B4) + b.ThreatCount(opp, T_43) + b.ThreatCount(opp, T_FLEX4);
    int myFours = b.ThreatCount(me, T_B4) + b.ThreatCount(me, T_43);
    double* tempo = x.data() + 2 * PER_SIDE;
    if (oppFours == 0) {
        if (b.ThreatCount(me, T_43))
            tempo[0] = 1;
        else if (b.ThreatCount(me, T_33))
            tempo[1] = 1;
    } else if (myFours == 0 && b.ThreatCount(opp, T_FLEX4)) {
        tempo[2] = -1;  // counts against the side to move
    }
    x[BLACK_FEATURE] = me == BLACK ? 1 : -1;
    return x;
}

// The current table as a weight vector (waiting weights negated: they count against).
Features CurrentWeights() {
    const EvalWeights& w = EVAL_WEIGHTS;
    Features beta(FEATURES, 0.0);
    for (int p = LINE_FIRST; p <= LINE_LAST; ++p) {
        beta[p - LINE_FIRST] = w.moverLine[p];
        beta[PER_SIDE + p - LINE_FIRST] = -w.waitingLine[p];
    }
    for (int t = CELL_FIRST; t <= CELL_LAST; ++t) {
        beta[LINES + t - CELL_FIRST] = w.moverCell[t];
        beta[PER_SIDE + LINES + t - CELL_FIRST] = -w.waitingCell[t];
    }
    beta[2 * PER_SIDE] = w.tempoFourThree;
    beta[2 * PER_SIDE + 1] = w.tempoDoubleThree;
    beta[2 * PER_SIDE + 2] = w.threeAgainstUs;
    beta[BLACK_FEATURE] = w.firstMoveEdge;
    return beta;
}

// One game from a random opening (black in the centre, two to four more stones in the
// 5x5 centre), every move searched at level 10 within `nodes`.
std::vector<Sample> PlayGame(uint64_t seed, uint64_t nodes) {
    std::mt19937_64 rng(seed);
    Engine engine(15, size_t(16) << 20);
    engine.NewGame(15);
    engine.Play(7, 7);
    int openingStones = 2 + int(rng() % 3);
    while (engine.GetBoard().StoneCount() < 1 + openingStones)
        engine.Play(5 + int(rng() % 5), 5 + int(rng() % 5));
    SearchLimits limits = LimitsForLevel(MAX_LEVEL, 0);
    limits.timeMs = 0;
    limits.maxNodes = nodes;
    std::vector<std::pair<Features, Color>> positions;
    Color winner = EMPTY;
    while (!engine.GetBoard().IsFull()) {
        Color mover = engine.SideToMove();
        if (!Decided(engine.GetBoard(), mover))
            positions.push_back({Describe(engine.GetBoard(), mover), mover});
        Pos best = engine.Think(limits).best;
        if (best == NO_POS) break;
        engine.Play(PosX(best), PosY(best));
        if (engine.IsWin()) {
            winner = mover;
            break;
        }
    }
    std::vector<Sample> samples;
    for (auto& [x, mover] : positions)
        samples.push_back({std::move(x), winner == EMPTY ? 0.5 : winner == mover ? 1.0 : 0.0});
    return samples;
}

double Dot(const Features& a, const Features& b) {
    double s = 0;
    for (size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
    return s;
}

// Solves A x = b in place by Gaussian elimination with partial pivoting.
bool Solve(std::vector<std::vector<double>>& a, std::vector<double>& b) {
    int n = int(b.size());
    for (int c = 0; c < n; ++c) {
        int pivot = c;
        for (int r = c + 1; r < n; ++r)
            if (std::abs(a[r][c]) > std::abs(a[pivot][c])) pivot = r;
        if (std::abs(a[pivot][c]) < 1e-12) return false;
        std::swap(a[c], a[pivot]);
        std::swap(b[c], b[pivot]);
        for (int r = c + 1; r < n; ++r) {
            double f = a[r][c] / a[c][c];
            for (int k = c; k < n; ++k) a[r][k] -= f * a[c][k];
            b[r] -= f * b[c];
        }
    }
    for (int c = n - 1; c >= 0; --c) {
        for (int k = c + 1; k < n; ++k) b[c] -= a[c][k] * b[k];
        b[c] /= a[c][c];
    }
    return true;
}

double LogLoss(const std::vector<Sample>& samples, const Features& beta, double scale) {
    double sum = 0;
    for (const Sample& s : samples) {
        double p = std::clamp(1 / (1 + std::exp(-Dot(beta, s.x) / scale)), 1e-9, 1 - 1e-9);
        sum -= s.result * std::log(p) + (1 - s.result) * std::log(1 - p);
    }
    return sum / double(samples.size());
}

// Newton's method on the log-loss plus ridge * |beta - prior|^2 (in logit units).
Features Fit(const std::vector<Sample>& samples, const Features& prior, double scale, double ridge) {
    Features beta = prior;
    for (int iteration = 0; iteration < 25; ++iteration) {
        std::vector<std::vector<double>> hessian(FEATURES, std::vector<double>(FEATURES, 0.0));
        std::vector<double> gradient(FEATURES, 0.0);
        for (const Sample& s : samples) {
            double p = 1 / (1 + std::exp(-Dot(beta, s.x) / scale));
            double weight = std::max(p * (1 - p), 1e-6);
            for (int i = 0; i < FEATURES; ++i) {
                if (s.x[i] == 0) continue;
                gradient[i] += (p - s.result) * s.x[i] / scale;
                for (int j = 0; j < FEATURES; ++j)
                    hessian[i][j] += weight * s.x[i] * s.x[j] / (scale * scale);
            }
        }
        double n = double(samples.size());
        for (int i = 0; i < FEATURES; ++i) {
            for (int j = 0; j < FEATURES; ++j) hessian[i][j] /= n;
            // The first move's edge is free: nothing in the table speaks for it.
            double pull = i == BLACK_FEATURE ? 0 : ridge;
            gradient[i] = gradient[i] / n + 2 * pull * (beta[i] - prior[i]) / (scale * scale);
            hessian[i][i] += 2 * pull / (scale * scale) + 1e-9;
        }
        if (!Solve(hessian, gradient)) break;
        double step = 0;
        for (int i = 0; i < FEATURES; ++i)
            beta[i] -= gradient[i], step = std::max(step, std::abs(gradient[i]));
        if (step < 0.01) break;
    }
    return beta;
}

void PrintTable(const Features& beta) {
    auto clamp16 = [](double v) { return int(std::lround(std::clamp(v, -30000.0, 30000.0))); };
    const EvalWeights& w = EVAL_WEIGHTS;
    auto line = [&](int sign, int offset, const int16_t* current) {
        std::printf("    {%d", current[P_NONE]);
        for (int p = LINE_FIRST; p <= LINE_LAST; ++p)
            std::printf(", %d", clamp16(sign * beta[offset + p - LINE_FIRST]));
        for (int p = LINE_LAST + 1; p < PATTERN_COUNT; ++p) std::printf(", %d", current[p]);
        std::printf("},\n");
    };
    auto cell = [&](int sign, int offset, const int16_t* current) {
        std::printf("    {");
        for (int t = 0; t < THREAT_COUNT; ++t) {
            int v = t >= CELL_FIRST && t <= CELL_LAST ? clamp16(sign * beta[offset + LINES + t - CELL_FIRST])
                                                      : current[t];
            std::printf(t ? ", %d" : "%d", v);
        }
        std::printf("},\n");
    };
    std::printf("inline constexpr EvalWeights EVAL_WEIGHTS = {\n");
    line(1, 0, w.moverLine);
    line(-1, PER_SIDE, w.waitingLine);
    cell(1, 0, w.moverCell);
    cell(-1, PER_SIDE, w.waitingCell);
    for (int i = 0; i < TEMPO; ++i) std::printf("    %d,\n", clamp16(beta[2 * PER_SIDE + i]));
    std::printf("    %d,\n};\n", clamp16(beta[BLACK_FEATURE]));
}

int FitAndPrint(const std::vector<Sample>& samples, int games, double ridge) {
    if (samples.size() < 100) {
        std::fprintf(stderr, "engine-tune: %zu positions are too few to fit\n", samples.size());
        return 1;
    }
    const double scale = TABLE_SCALE;
    Features prior = CurrentWeights();
    Features free = Fit(samples, prior, scale, ridge);
    // A shape never counts against its owner. Fitted freely, some weak shapes come out
    // negative (they stand in for how full the board is); played with such weights the
    // weak levels stopped building towards five against a passive opponent.
    Features beta = free;
    for (int i = 0; i < 2 * PER_SIDE; ++i)
        beta[i] = i < PER_SIDE ? std::max(beta[i], 0.0) : std::min(beta[i], 0.0);
    std::printf(
        "positions %zu%s%s  log-loss: current table %.4f, fitted %.4f, floored at 0 %.4f, coin %.4f\n",
        samples.size(), games ? " from games " : "", games ? std::to_string(games).c_str() : "",
        LogLoss(samples, prior, scale), LogLoss(samples, free, scale), LogLoss(samples, beta, scale),
        std::log(2.0));
    PrintTable(beta);
    return 0;
}

int Play(int games, uint64_t nodes, int threads, const std::string& path) {
    std::ofstream out(path);
    if (!out) {
        std::fprintf(stderr, "engine-tune: cannot write %s\n", path.c_str());
        return 1;
    }
    std::vector<std::vector<Sample>> played(static_cast<size_t>(games));
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (int g; (g = next++) < games;) played[size_t(g)] = PlayGame(0x70e50000u + uint64_t(g), nodes);
        });
    for (std::thread& w : workers) w.join();
    std::vector<Sample> samples;
    out << "# engine-tune data: result for the side to move, then " << FEATURES << " features\n";
    for (const auto& game : played)
        for (const Sample& s : game) {
            out << s.result;
            for (double v : s.x) out << ' ' << v;
            out << '\n';
            samples.push_back(s);
        }
    return FitAndPrint(samples, games, DEFAULT_RIDGE);
}

int FitFile(const std::string& path, double ridge) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "engine-tune: cannot read %s\n", path.c_str());
        return 1;
    }
    std::vector<Sample> samples;
    std::string text;
    int lineNumber = 0;
    while (std::getline(in, text)) {
        ++lineNumber;
        if (text.empty() || text[0] == '#') continue;
        std::istringstream fields(text);
        Sample s{Features(FEATURES, 0.0), 0};
        bool ok = bool(fields >> s.result);
        for (double& v : s.x) ok = ok && bool(fields >> v);
        if (!ok || s.result < 0 || s.result > 1) {
            std::fprintf(stderr, "engine-tune: %s line %d is not a result and %d numbers\n", path.c_str(),
                         lineNumber, FEATURES);
            return 1;
        }
        samples.push_back(std::move(s));
    }
    return FitAndPrint(samples, 0, ridge);
}

}  // namespace
}  // namespace gomoku

int main(int argc, char** argv) {
    std::string mode = argc >= 2 ? argv[1] : "";
    if (mode == "play" && argc == 6) {
        int games = std::atoi(argv[2]), threads = std::atoi(argv[4]);
        long long nodes = std::atoll(argv[3]);
        if (games > 0 && nodes > 0 && threads > 0)
            return gomoku::Play(games, uint64_t(nodes), std::clamp(threads, 1, 4), argv[5]);
    }
    if (mode == "fit" && (argc == 3 || argc == 4)) {
        double ridge = argc == 4 ? std::atof(argv[3]) : gomoku::DEFAULT_RIDGE;
        if (ridge >= 0) return gomoku::FitFile(argv[2], ridge);
    }
    std::fprintf(stderr, "usage: engine-tune play GAMES NODES THREADS DATA | engine-tune fit DATA [RIDGE]\n");
    return 2;
}
