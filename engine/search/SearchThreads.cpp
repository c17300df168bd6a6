// Lazy SMP: while the main thread runs its iterative deepening, helper
// searchers run the same root on their own copies of the board with no clock,
// half of them a ply deeper, and fill the shared transposition table with
// results the main thread then finds. Only the main thread's result is used;
// the helpers stop when it ends.

#include <algorithm>
#include <atomic>
#include <thread>

#include "engine/search/Search.h"

namespace gomoku {
namespace {

constexpr int MAX_HELPERS = 63;

}  // namespace

class Search::Helpers {
public:
    std::vector<std::unique_ptr<Search>> searchers;  // kept between moves for their history
    std::vector<std::thread> threads;
    std::atomic<bool> stop{false};
};

void Search::HelpersDeleter::operator()(Helpers* h) const {
    delete h;
}

Search::Search(TranspositionTable& shared) : tt(shared) {
    Clear();
}

Search::~Search() {
    if (helpers) StopHelpers();
}

void Search::ResetHelpers() {
    if (helpers) StopHelpers();
    helpers.reset();
}

void Search::StartHelpers(Color me, MoveSet set, const std::vector<RootMove>& rootMoves) {
    if (!helpers) helpers.reset(new Helpers);
    size_t count = size_t(std::min(limits.threads - 1, MAX_HELPERS));
    while (helpers->searchers.size() < count)
        helpers->searchers.push_back(std::unique_ptr<Search>(new Search(tt)));
    helpers->stop.store(false);
    SearchLimits helperLimits = limits;
    helperLimits.timeMs = 0;
    helperLimits.softTimeMs = 0;
    helperLimits.maxNodes = 0;
    helperLimits.stop = &helpers->stop;
    helperLimits.threads = 1;
    for (size_t i = 0; i < count; ++i) {
        Search* helper = helpers->searchers[i].get();
        helper->depthOffset = i % 2 == 0 ? 1 : 0;
        helpers->threads.emplace_back(
            [helper, position = *board, me, set, rootMoves, helperLimits]() mutable {
                helper->RunHelper(std::move(position), me, set, std::move(rootMoves), helperLimits);
            });
    }
}

uint64_t Search::StopHelpers() {
    helpers->stop.store(true);
    for (std::thread& t : helpers->threads) t.join();
    uint64_t total = 0;
    for (size_t i = 0; i < helpers->threads.size(); ++i) total += helpers->searchers[i]->nodes;
    helpers->threads.clear();
    return total;
}

void Search::RunHelper(Board position, Color me, MoveSet set, std::vector<RootMove> rootMoves,
                       const SearchLimits& helperLimits) {
    board = &position;
    limits = helperLimits;
    start = std::chrono::steady_clock::now();
    nodes = 0;
    threatNodes = 0;
    stopped = false;
    AgeHistory();  // as the main search does, so every thread's history stays bounded
    SearchResult ignored;
    SearchRoot(me, set, rootMoves, ignored, {});
    board = nullptr;
}

}  // namespace gomoku
