#include "engine/search/TranspositionTable.h"

#include <algorithm>
#include <new>

namespace gomoku {

TranspositionTable::TranspositionTable(size_t bytes) {
    bytes = std::min(bytes, MAX_BYTES);
    count = 1;
    while (count * 2 * sizeof(TTEntry) <= bytes) count *= 2;
    mask = count - 1;
    // calloc hands out lazily zeroed pages: a new game costs no memset.
    entries.reset(static_cast<TTEntry*>(std::calloc(count, sizeof(TTEntry))));
    if (!entries) throw std::bad_alloc();
}

const TTEntry* TranspositionTable::Probe(uint64_t key) const {
    const TTEntry& e = entries.get()[key & mask];
    return e.bound != BOUND_NONE && e.check == uint32_t(key >> 32) ? &e : nullptr;
}

void TranspositionTable::Store(uint64_t key, int depth, int score, Bound bound, Pos move) {
    TTEntry& e = entries.get()[key & mask];
    uint32_t check = uint32_t(key >> 32);
    // Keep a deeper result of the same position unless the new one is exact.
    if (e.check == check && e.bound != BOUND_NONE && depth < e.depth && bound != BOUND_EXACT) return;
    if (e.check == check && move == NO_POS) move = e.move;
    e.check = check;
    e.score = int16_t(score);
    e.move = move;
    e.depth = uint8_t(std::clamp(depth, 0, 255));
    e.bound = bound;
}

void TranspositionTable::Clear() {
    entries.reset();  // release first so two tables never coexist
    entries.reset(static_cast<TTEntry*>(std::calloc(count, sizeof(TTEntry))));
    if (!entries) throw std::bad_alloc();
}

}  // namespace gomoku
