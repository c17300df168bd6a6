#pragma once
// Fixed-size hash table of search results keyed by Zobrist hash. The size
// is chosen once; memory comes zeroed from the system and is touched only
// as entries are written.

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/board/Types.h"

namespace gomoku {

enum Bound : uint8_t { BOUND_NONE, BOUND_UPPER, BOUND_LOWER, BOUND_EXACT };

struct TTEntry {
    uint32_t check;
    int16_t score;
    Pos move;
    uint8_t depth;
    Bound bound;
    uint8_t pad[6];
};
static_assert(sizeof(TTEntry) == 16, "two entries per cache line half");

class TranspositionTable {
public:
    // Largest size the engine allocates: the table never grows past it.
    static constexpr size_t MAX_BYTES = size_t(64) << 20;

    explicit TranspositionTable(size_t bytes);

    const TTEntry* Probe(uint64_t key) const;
    // Starts loading the entry of `key`, so the probe that follows does not wait for memory.
    void Prefetch(uint64_t key) const { __builtin_prefetch(entries.get() + (key & mask)); }
    void Store(uint64_t key, int depth, int score, Bound bound, Pos move);
    void Clear();
    size_t Bytes() const { return count * sizeof(TTEntry); }

private:
    struct FreeDeleter {
        void operator()(TTEntry* p) const { std::free(p); }
    };
    size_t count = 0;
    size_t mask = 0;
    std::unique_ptr<TTEntry, FreeDeleter> entries;
};

// Mate scores are stored relative to the node so they stay right when the
// same position is reached at another ply.
inline int ScoreToTT(int score, int ply) {
    return score >= WIN_THRESHOLD ? score + ply : score <= -WIN_THRESHOLD ? score - ply : score;
}
inline int ScoreFromTT(int score, int ply) {
    return score >= WIN_THRESHOLD ? score - ply : score <= -WIN_THRESHOLD ? score + ply : score;
}

}  // namespace gomoku
