#include "engine/search/TranspositionTable.h"

#include <algorithm>
#include <atomic>
#include <new>

namespace gomoku {
namespace {

// Slots are plain words in calloc'ed memory; every access goes through an
// atomic reference, so searcher threads never race on them.
uint64_t Load(const uint64_t& word) {
    return std::atomic_ref<uint64_t>(const_cast<uint64_t&>(word)).load(std::memory_order_relaxed);
}
void Save(uint64_t& word, uint64_t value) {
    std::atomic_ref<uint64_t>(word).store(value, std::memory_order_relaxed);
}

}  // namespace

TranspositionTable::TranspositionTable(size_t bytes) {
    bytes = std::min(bytes, MAX_BYTES);
    count = 1;
    while (count * 2 * sizeof(Slot) <= bytes) count *= 2;
    mask = count - 1;
    // calloc hands out lazily zeroed pages: a new game costs no memset.
    slots.reset(static_cast<Slot*>(std::calloc(count, sizeof(Slot))));
    if (!slots) throw std::bad_alloc();
}

uint64_t TranspositionTable::Pack(const TTEntry& e) {
    return uint64_t(uint16_t(e.score)) | uint64_t(uint16_t(e.move)) << 16 | uint64_t(e.depth) << 32 |
           uint64_t(e.bound) << 40;
}

TTEntry TranspositionTable::Unpack(uint64_t data) {
    return {int16_t(uint16_t(data)), Pos(uint16_t(data >> 16)), uint8_t(data >> 32),
            Bound(uint8_t(data >> 40))};
}

std::optional<TTEntry> TranspositionTable::Probe(uint64_t key) const {
    const Slot& s = slots.get()[key & mask];
    uint64_t data = Load(s.data);
    if ((Load(s.keyXorData) ^ data) != key) return std::nullopt;
    TTEntry e = Unpack(data);
    if (e.bound == BOUND_NONE) return std::nullopt;
    return e;
}

void TranspositionTable::Store(uint64_t key, int depth, int score, Bound bound, Pos move) {
    Slot& s = slots.get()[key & mask];
    uint64_t oldData = Load(s.data);
    bool same = (Load(s.keyXorData) ^ oldData) == key;
    TTEntry old = Unpack(oldData);
    // Keep a deeper result of the same position unless the new one is exact.
    if (same && old.bound != BOUND_NONE && depth < old.depth && bound != BOUND_EXACT) return;
    if (same && move == NO_POS) move = old.move;
    uint64_t data = Pack({int16_t(score), move, uint8_t(std::clamp(depth, 0, 255)), bound});
    Save(s.data, data);
    Save(s.keyXorData, key ^ data);
}

void TranspositionTable::Clear() {
    slots.reset();  // release first so two tables never coexist
    slots.reset(static_cast<Slot*>(std::calloc(count, sizeof(Slot))));
    if (!slots) throw std::bad_alloc();
}

}  // namespace gomoku
