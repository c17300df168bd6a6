/*
 * Keeps the line patterns of every empty crossing for both colours, with running totals over them.
 * Play and Undo change the line keys of crossings up to four steps away and refresh only the
 * direction touched; a key leads through the pattern tables to a packed pattern, and that to
 * threat, value and weights. Counts, potentials and hot bit sets must cover exactly the empty
 * crossings, so a crossing's share comes out when a stone lands on it and goes back on Undo.
 */
#include "engine/board/Board.h"

#include <cassert>

namespace gomoku {
namespace {

struct Zobrist {
    uint64_t key[2][CELLS];
    Zobrist() {
        uint64_t state = 0x9E3779B97F4A7C15ull;  // fixed seed: hashes are reproducible
        for (auto& side : key)
            for (uint64_t& k : side) {
                state += 0x9E3779B97F4A7C15ull;
                uint64_t z = state;
                z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
                z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
                k = z ^ (z >> 31);
            }
    }
};

const Zobrist& Keys() {
    static const Zobrist zobrist;
    return zobrist;
}

constexpr int NEAR_RADIUS = 2;

}  // namespace

uint64_t Board::ZobristKey(Color c, Pos p) {
    return Keys().key[ColorIndex(c)][p];
}

Board::Board(int boardSize) : tables(PatternTables::Get()) {
    Reset(boardSize);
}

void Board::Reset(int boardSize) {
    assert(boardSize >= MIN_SIZE && boardSize <= MAX_SIZE &&
           "board size out of range: validate it at the API");
    size = boardSize;
    hash = 0;
    history.clear();
    history.reserve(size * size);
    crossings.clear();
    // All cells start as WALL and only the playing area is opened, so a small board has walls
    // right past its own edge.
    cells.fill(WALL);
    near.fill(0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            cells[MakePos(x, y)] = EMPTY;
            crossings.push_back(MakePos(x, y));
        }
    for (auto& side : counts)
        for (int& n : side) n = 0;
    for (auto& side : hot)
        for (auto& level : side)
            for (uint64_t& word : level) word = 0;
    potential[0] = potential[1] = 0;
    for (auto& side : evalPotential) side[0] = side[1] = 0;
    for (int d = 0; d < DIRECTIONS; ++d) keys[d].fill(0);
    // The cells must all be set before this pass, or crossings not yet opened would be read as
    // walls. EMPTY is 0, so only walls need writing into the keys.
    for (Pos q : crossings) {
        for (int d = 0; d < DIRECTIONS; ++d)
            for (int k = -4; k <= 4; ++k)
                if (k != 0 && cells[q + k * DIR[d]] == WALL) keys[d][q] |= LineKey(WALL << (2 * KeySlot(k)));
        RefreshAll(q);
        Account(q, +1);
    }
}

// One bit per crossing: MakePos(7, 7) is 319, which is word 4, bit 63. The comparisons rely on the
// order of the Threat values.
void Board::SetHot(int ci, Pos q, Threat t) {
    uint64_t bit = uint64_t(1) << (q & 63);
    uint64_t* three = &hot[ci][0][q >> 6];
    uint64_t* four = &hot[ci][1][q >> 6];
    *three = t >= T_F3 ? *three | bit : *three & ~bit;
    *four = t >= T_B4 ? *four | bit : *four & ~bit;
}

void Board::Account(Pos q, int sign) {
    for (int ci = 0; ci < 2; ++ci) {
        counts[ci][threat[ci][q]] += sign;
        potential[ci] += sign * value[ci][q];
        const CellInfo& info = tables.Cell(packed[ci][q]);
        evalPotential[ci][0] += sign * info.moverEval;
        evalPotential[ci][1] += sign * info.waitingEval;
        SetHot(ci, q, sign > 0 ? threat[ci][q] : T_NONE);
    }
}

void Board::RefreshAll(Pos q) {
    uint8_t pairs[DIRECTIONS];
    for (int d = 0; d < DIRECTIONS; ++d) pairs[d] = tables.LinePair(keys[d][q]);
    for (int ci = 0; ci < 2; ++ci) {
        uint16_t pack = 0;
        // The low four bits of a pair are black's pattern, the high four white's: 0x52 in
        // direction 1 puts 0x20 into black's pack and 0x50 into white's.
        for (int d = 0; d < DIRECTIONS; ++d) pack |= uint16_t(((pairs[d] >> (4 * ci)) & 15) << (4 * d));
        const CellInfo& info = tables.Cell(pack);
        packed[ci][q] = pack;
        threat[ci][q] = info.threat;
        value[ci][q] = info.value;
    }
}

void Board::RefreshDirection(Pos q, int dir) {
    uint8_t pair = tables.LinePair(keys[dir][q]);
    for (int ci = 0; ci < 2; ++ci) {
        // Replaces one direction's four bits: pack 0x1234 with new pattern 5 in direction 1
        // becomes 0x1254.
        uint16_t pack =
            uint16_t((packed[ci][q] & ~(15 << (4 * dir))) | (((pair >> (4 * ci)) & 15) << (4 * dir)));
        // Distant stones often leave the shape as it was: nothing else moves then.
        if (pack == packed[ci][q]) continue;
        const CellInfo& info = tables.Cell(pack);
        const CellInfo& old = tables.Cell(packed[ci][q]);
        packed[ci][q] = pack;
        potential[ci] += info.value - value[ci][q];
        evalPotential[ci][0] += info.moverEval - old.moverEval;
        evalPotential[ci][1] += info.waitingEval - old.waitingEval;
        value[ci][q] = info.value;
        if (info.threat == threat[ci][q]) continue;
        counts[ci][threat[ci][q]]--;
        counts[ci][info.threat]++;
        SetHot(ci, q, info.threat);
        threat[ci][q] = info.threat;
    }
}

void Board::Play(Pos p, Color c) {
    assert(cells[p] == EMPTY && "Play on an occupied or off-board crossing");
    history.push_back({p, threat[ColorIndex(c)][p] == T_FIVE});
    Account(p, -1);
    cells[p] = c;
    hash ^= ZobristKey(c, p);
    for (int d = 0; d < DIRECTIONS; ++d)
        for (int k = -4; k <= 4; ++k) {
            Pos q = Pos(p + k * DIR[d]);
            if (k == 0 || cells[q] == WALL) continue;
            // Seen from q the stone lies at -k. The slot held EMPTY (0), so OR is enough. Occupied
            // neighbours get the key as well, which keeps it right for when they are emptied.
            keys[d][q] |= LineKey(c << (2 * KeySlot(-k)));
            if (cells[q] == EMPTY) RefreshDirection(q, d);
        }
    for (int dy = -NEAR_RADIUS; dy <= NEAR_RADIUS; ++dy)
        for (int dx = -NEAR_RADIUS; dx <= NEAR_RADIUS; ++dx) ++near[p + dy * STRIDE + dx];
}

void Board::Undo() {
    assert(!history.empty() && "Undo with no stone on the board");
    Pos p = history.back().pos;
    history.pop_back();
    Color c = cells[p];
    cells[p] = EMPTY;
    hash ^= ZobristKey(c, p);
    for (int d = 0; d < DIRECTIONS; ++d)
        for (int k = -4; k <= 4; ++k) {
            Pos q = Pos(p + k * DIR[d]);
            if (k == 0 || cells[q] == WALL) continue;
            keys[d][q] &= LineKey(~(3 << (2 * KeySlot(-k))));
            if (cells[q] == EMPTY) RefreshDirection(q, d);
        }
    for (int dy = -NEAR_RADIUS; dy <= NEAR_RADIUS; ++dy)
        for (int dx = -NEAR_RADIUS; dx <= NEAR_RADIUS; ++dx) --near[p + dy * STRIDE + dx];
    // Rebuilds p from its keys, which stayed current under the stone; this has to come before
    // Account, which adds the stored values to the totals.
    RefreshAll(p);
    Account(p, +1);
}

Pos Board::FindThreat(Color c, Threat t) const {
    const auto& th = threat[ColorIndex(c)];
    // ForEachThreat cannot stop early, so the lambda keeps the first hit. Both branches return the
    // lowest matching Pos, not the strongest threat.
    if (t >= T_F3) {
        Pos found = NO_POS;
        ForEachThreat(c, t >= T_B4, [&](Pos q) {
            if (found == NO_POS && th[q] >= t) found = q;
        });
        return found;
    }
    // A crossing under a stone keeps its old threat value, hence the test for EMPTY.
    for (Pos q : crossings)
        if (cells[q] == EMPTY && th[q] >= t) return q;
    return NO_POS;
}

Pos Board::FindThreatNear(Color c, Threat t, Pos around) const {
    const auto& th = threat[ColorIndex(c)];
    // With `around` on the board, the padding keeps four steps inside the array. At k = 0 `around`
    // itself is tested too.
    for (int d = 0; d < DIRECTIONS; ++d)
        for (int k = -4; k <= 4; ++k) {
            Pos q = Pos(around + k * DIR[d]);
            if (cells[q] == EMPTY && th[q] >= t) return q;
        }
    return NO_POS;
}

}  // namespace gomoku
