#pragma once
// The position: stones, Zobrist hash, and for every empty crossing the line
// patterns it would make for each colour. Patterns, threat counts and the
// summed potential are updated incrementally as stones come and go.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/board/Types.h"
#include "engine/eval/Pattern.h"

namespace gomoku {

class Board {
public:
    explicit Board(int size = 15);

    void Reset(int size);
    int Size() const { return size; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < size && y < size; }

    Color At(Pos p) const { return cells[p]; }
    bool IsEmpty(Pos p) const { return cells[p] == EMPTY; }
    // Empty and within two crossings of a stone: where sensible moves are.
    bool IsCandidate(Pos p) const { return cells[p] == EMPTY && near[p] > 0; }
    const std::vector<Pos>& AllCrossings() const { return crossings; }

    // The caller guarantees p is an empty crossing of the board.
    void Play(Pos p, Color c);
    // Removes the most recent stone; the caller guarantees there is one.
    void Undo();

    int StoneCount() const { return int(history.size()); }
    bool IsFull() const { return StoneCount() == size * size; }
    Pos LastMove() const { return history.empty() ? NO_POS : history.back().pos; }
    Pos MoveAt(int i) const { return history[i].pos; }
    // True when the most recent stone made five or more in a row.
    bool LastMoveWon() const { return !history.empty() && history.back().won; }
    uint64_t Hash() const { return hash; }

    Threat ThreatAt(Color c, Pos p) const { return threat[ColorIndex(c)][p]; }
    int ValueAt(Color c, Pos p) const { return value[ColorIndex(c)][p]; }
    Pattern LinePatternAt(Color c, Pos p, int dir) const {
        return Pattern((packed[ColorIndex(c)][p] >> (4 * dir)) & 15);
    }
    // Number of empty crossings whose threat for c is exactly t.
    int ThreatCount(Color c, Threat t) const { return counts[ColorIndex(c)][t]; }
    // Calls f(pos) for every empty crossing whose threat for c is at least
    // T_F3 (threes and fours) or, with foursOnly, at least T_B4.
    template <typename F>
    void ForEachThreat(Color c, bool foursOnly, F&& f) const {
        const auto& bits = hot[ColorIndex(c)][foursOnly];
        for (int w = 0; w < HOT_WORDS; ++w)
            for (uint64_t word = bits[w]; word; word &= word - 1) f(Pos(w * 64 + __builtin_ctzll(word)));
    }
    // Sum of the values of all empty crossings for c.
    int Potential(Color c) const { return potential[ColorIndex(c)]; }
    // Sum of the evaluation weights of all empty crossings for c, as the side to move
    // (`toMove`) or as the side waiting.
    int EvalPotential(Color c, bool toMove) const { return evalPotential[ColorIndex(c)][toMove ? 0 : 1]; }

    // First empty crossing whose threat for c is at least t, scanning the board.
    Pos FindThreat(Color c, Threat t) const;
    // Same, looking only along the four lines through `around`.
    Pos FindThreatNear(Color c, Threat t, Pos around) const;

    static uint64_t ZobristKey(Color c, Pos p);

private:
    struct Move {
        Pos pos;
        bool won;
    };

    void RefreshDirection(Pos q, int dir);
    void RefreshAll(Pos q);
    void Account(Pos q, int sign);
    void SetHot(int ci, Pos q, Threat t);

    static constexpr int HOT_WORDS = (CELLS + 63) / 64;

    int size = 15;
    uint64_t hash = 0;
    std::array<Color, CELLS> cells;
    std::array<uint8_t, CELLS> near;
    std::array<std::array<LineKey, CELLS>, DIRECTIONS> keys;
    std::array<std::array<uint16_t, CELLS>, 2> packed;
    std::array<std::array<Threat, CELLS>, 2> threat;
    std::array<std::array<int16_t, CELLS>, 2> value;
    int counts[2][THREAT_COUNT] = {};
    // Bit sets of empty crossings with a three or better, and a four or better.
    uint64_t hot[2][2][HOT_WORDS] = {};
    int potential[2] = {};
    int evalPotential[2][2] = {};
    std::vector<Move> history;
    std::vector<Pos> crossings;
    const PatternTables& tables;
};

}  // namespace gomoku
