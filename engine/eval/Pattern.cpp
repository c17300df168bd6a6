#include "engine/eval/Pattern.h"

#include "engine/eval/EvalWeights.h"

#include <array>
#include <vector>

namespace gomoku {
namespace {

// Relative cell codes inside a nine-cell window; the centre is cell 4.
enum Rel : uint8_t { R_EMPTY, R_OWN, R_OPP, R_WALL };
constexpr int WINDOW = 9;
constexpr int CENTRE = 4;
using Window = std::array<uint8_t, WINDOW>;

int WindowIndex(const Window& w) {
    int index = 0;
    for (uint8_t c : w) index = index * 4 + c;
    return index;
}

bool MakesFive(const Window& w) {
    int run = 1;
    for (int i = CENTRE - 1; i >= 0 && w[i] == R_OWN; --i) ++run;
    for (int i = CENTRE + 1; i < WINDOW && w[i] == R_OWN; ++i) ++run;
    return run >= 5;  // freestyle: six or more also wins
}

// Shape of the centre stone's line, defined recursively: a four has one
// crossing that completes five through the centre, an open four two; a
// three becomes an open/blocked four with one more stone, and so on down.
class Classifier {
public:
    Classifier() : memo(1 << (2 * WINDOW), 0xFF) {}

    Pattern Classify(Window& w) {
        uint8_t& slot = memo[WindowIndex(w)];
        if (slot != 0xFF) return Pattern(slot);
        slot = Compute(w);
        return Pattern(slot);
    }

private:
    Pattern Compute(Window& w) {
        if (MakesFive(w)) return P_F5;
        int winning = 0;
        for (int i = 0; i < WINDOW; ++i) {
            if (w[i] != R_EMPTY) continue;
            w[i] = R_OWN;
            winning += MakesFive(w);
            w[i] = R_EMPTY;
        }
        if (winning >= 2) return P_F4;
        if (winning == 1) return P_B4;

        int best = P_NONE;
        for (int i = 0; i < WINDOW; ++i) {
            if (w[i] != R_EMPTY) continue;
            w[i] = R_OWN;
            int next = Classify(w);
            w[i] = R_EMPTY;
            // One stone short of a shape is the shape two steps down the order.
            if (next >= P_B2 && next - 2 > best) best = next - 2;
        }
        return Pattern(best);
    }

    std::vector<uint8_t> memo;
};

constexpr int16_t PATTERN_VALUE[PATTERN_COUNT] = {0, 1, 3, 5, 14, 16, 40, 45, 200, 1000};
// Indexed by Threat: double threes, four-threes and double fours are worth more
// than the sum of their lines.
constexpr int16_t THREAT_BONUS[THREAT_COUNT] = {0, 0, 0, 120, 0, 250, 300, 0};

Threat CombineThreat(const int (&count)[PATTERN_COUNT]) {
    if (count[P_F5]) return T_FIVE;
    if (count[P_F4] || count[P_B4] >= 2) return T_FLEX4;
    if (count[P_B4] && count[P_F3]) return T_43;
    if (count[P_F3] >= 2) return T_33;
    if (count[P_B4]) return T_B4;
    if (count[P_F3]) return T_F3;
    if (count[P_B3] || count[P_F2]) return T_TWO;
    return T_NONE;
}

}  // namespace

const PatternTables& PatternTables::Get() {
    static const PatternTables* tables = new PatternTables();  // built once, never freed
    return *tables;
}

PatternTables::PatternTables() {
    Classifier classifier;
    for (int key = 0; key < (1 << 16); ++key) {
        for (Color own : {BLACK, WHITE}) {
            Window w{};
            for (int offset = -4; offset <= 4; ++offset) {
                if (offset == 0) continue;
                int absolute = (key >> (2 * KeySlot(offset))) & 3;
                uint8_t rel = absolute == EMPTY  ? R_EMPTY
                              : absolute == WALL ? R_WALL
                              : absolute == own  ? R_OWN
                                                 : R_OPP;
                w[CENTRE + offset] = rel;
            }
            w[CENTRE] = R_OWN;
            line[ColorIndex(own)][key] = classifier.Classify(w);
        }
        linePair[key] = uint8_t(line[ColorIndex(BLACK)][key] | (line[ColorIndex(WHITE)][key] << 4));
    }
    for (int packed = 0; packed < (1 << 16); ++packed) {
        int count[PATTERN_COUNT] = {};
        int value = 0, mover = 0, waiting = 0;
        bool valid = true;
        for (int d = 0; d < DIRECTIONS; ++d) {
            int p = (packed >> (4 * d)) & 15;
            if (p >= PATTERN_COUNT) {
                valid = false;
                break;
            }
            ++count[p];
            value += PATTERN_VALUE[p];
            mover += EVAL_WEIGHTS.moverLine[p];
            waiting += EVAL_WEIGHTS.waitingLine[p];
        }
        if (!valid) {
            cell[packed] = {T_NONE, 0, 0, 0};
            continue;
        }
        Threat t = CombineThreat(count);
        cell[packed] = {t, int16_t(value + THREAT_BONUS[t]), int16_t(mover + EVAL_WEIGHTS.moverCell[t]),
                        int16_t(waiting + EVAL_WEIGHTS.waitingCell[t])};
    }
}

}  // namespace gomoku
