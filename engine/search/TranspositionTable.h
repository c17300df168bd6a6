#pragma once
// Fixed-size hash table of search results keyed by Zobrist hash, shared by
// every searcher thread without locks. The size is chosen once; memory
// comes zeroed from the system and is touched only as entries are written.
//
// Each slot is two 64-bit words written and read atomically (relaxed): the
// packed result, and the key xor that result. A reader whose two words come
// from different writes sees a key that does not match and takes it as a miss.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

#include "engine/board/Types.h"

namespace gomoku {

enum Bound : uint8_t { BOUND_NONE, BOUND_UPPER, BOUND_LOWER, BOUND_EXACT };

// One stored result, as a probe returns it (a copy: the slot may change meanwhile).
struct TTEntry {
    int16_t score;
    Pos move;
    uint8_t depth;
    Bound bound;
};

class TranspositionTable {
public:
    // Largest size the engine allocates: the table never grows past it.
    static constexpr size_t MAX_BYTES = size_t(64) << 20;

    explicit TranspositionTable(size_t bytes);

    std::optional<TTEntry> Probe(uint64_t key) const;
    // Starts loading the entry of `key`, so the probe that follows does not wait for memory.
    void Prefetch(uint64_t key) const { __builtin_prefetch(slots.get() + (key & mask)); }
    void Store(uint64_t key, int depth, int score, Bound bound, Pos move);
    // Not while a search runs.
    void Clear();
    size_t Bytes() const { return count * sizeof(Slot); }

private:
    struct Slot {
        uint64_t keyXorData;
        uint64_t data;
    };
    static_assert(sizeof(Slot) == 16, "four slots per cache line");
    struct FreeDeleter {
        void operator()(Slot* p) const { std::free(p); }
    };
    static uint64_t Pack(const TTEntry& e);
    static TTEntry Unpack(uint64_t data);

    size_t count = 0;
    size_t mask = 0;
    std::unique_ptr<Slot, FreeDeleter> slots;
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
