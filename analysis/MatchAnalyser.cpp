#include "analysis/MatchAnalyser.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "analysis/MoveMarks.h"
#include "analysis/WorkerPriority.h"
#include "engine/api/Engine.h"

namespace analysis {

namespace {

// A few hundred milliseconds per position fill a small fraction of this; the game's own
// engine holds a table of its own, so the analyser keeps its share modest.
constexpr size_t ANALYSER_TABLE_BYTES = size_t(16) << 20;

// What the worker sees. It writes `review` and `error` only before publishing them through
// `finished` and `ended` (release); the main thread reads them only after seeing those flags
// (acquire).
struct WorkerState {
    int positions = 0;  // set before the worker starts
    std::atomic<bool> stop{false};
    std::atomic<int> analysed{0};
    std::atomic<bool> ended{false};
    std::atomic<bool> finished{false};
    std::vector<records::MoveReview> review;
    std::string error;
};

}  // namespace

struct MatchAnalyser::Shared : WorkerState {
    // Main thread only.
    records::MatchRecord record;
    bool reviewTaken = false;
};

namespace {

std::string Describe(size_t index, const records::Move& move) {
    return "move " + std::to_string(index + 1) + " at (" + std::to_string(move.x) + ", " +
           std::to_string(move.y) + ")";
}

// Replays the moves once to refuse a record the board could not have produced; returns the
// reason, or empty. Leaves the engine on an empty board.
std::string CheckMoves(gomoku::Engine& engine, const std::vector<records::Move>& moves) {
    std::string error;
    for (size_t i = 0; i < moves.size() && error.empty(); ++i) {
        const records::Move& move = moves[i];
        if (move.x < 0 || move.y < 0 || move.x >= engine.Size() || move.y >= engine.Size())
            error = Describe(i, move) + " is off the board";
        else if (!engine.Play(move.x, move.y))
            error = Describe(i, move) + " is on a taken crossing";
        else if (engine.IsWin() && i + 1 < moves.size())
            error = Describe(i + 1, moves[i + 1]) + " follows a five";
    }
    engine.NewGame(RECORD_BOARD_SIZE);
    return error;
}

// Analyses position k (before move k) for k = 0..n; position k + 1 judges move k.
void AnalyseMatch(WorkerState& shared, const std::vector<records::Move>& moves, std::int64_t msPerPosition) {
    LowerCurrentThreadPriority();
    gomoku::Engine engine(RECORD_BOARD_SIZE, ANALYSER_TABLE_BYTES);
    shared.error = CheckMoves(engine, moves);
    if (!shared.error.empty()) return;

    gomoku::AnalysisLimits limits;
    limits.timeMs = msPerPosition;
    limits.stop = &shared.stop;
    std::vector<records::MoveReview> review;
    review.reserve(moves.size());
    gomoku::PositionAnalysis before;
    for (size_t k = 0; k <= moves.size(); ++k) {
        if (shared.stop.load(std::memory_order_relaxed)) return;
        if (k > 0 && engine.IsWin()) {
            // Only the last move can make five (CheckMoves): nothing to search after it.
            review.push_back(ReviewMove(before, AfterFive(), moves[k - 1], (k - 1) % 2 == 0));
        } else {
            gomoku::PositionAnalysis now = engine.Analyse(limits);
            // A search cut short by Stop says nothing reliable about the position.
            if (shared.stop.load(std::memory_order_relaxed)) return;
            if (k > 0)
                review.push_back(
                    ReviewMove(before, AfterOpponentAnalysis(now), moves[k - 1], (k - 1) % 2 == 0));
            before = std::move(now);
        }
        if (k < moves.size()) engine.Play(moves[k].x, moves[k].y);
        shared.analysed.store(static_cast<int>(k + 1), std::memory_order_relaxed);
    }
    shared.review = std::move(review);
    shared.finished.store(true, std::memory_order_release);
}

}  // namespace

MatchAnalyser::MatchAnalyser() : shared(std::make_shared<Shared>()) {}

MatchAnalyser::~MatchAnalyser() {
    StopAndJoin();
}

void MatchAnalyser::StopAndJoin() {
    shared->stop.store(true);
    if (worker.joinable()) worker.join();
}

void MatchAnalyser::Start(const records::MatchRecord& record, AnalysisBudget budget) {
    StopAndJoin();
    auto next = std::make_shared<Shared>();
    next->record = record;
    next->positions = static_cast<int>(record.moves.size()) + 1;
    shared = next;
    if (record.moves.empty()) {
        next->analysed.store(next->positions);
        next->finished.store(true);
        next->ended.store(true);
        return;
    }
    std::int64_t ms = std::max(budget.msPerPosition, MIN_MS_PER_POSITION);
    worker = std::thread([next, moves = record.moves, ms] {
        AnalyseMatch(*next, moves, ms);
        next->ended.store(true, std::memory_order_release);
    });
}

void MatchAnalyser::Stop() {
    shared->stop.store(true);
}

bool MatchAnalyser::Running() const {
    return worker.joinable() && !shared->ended.load(std::memory_order_acquire);
}

float MatchAnalyser::Progress() const {
    if (shared->positions == 0) return 0;
    return static_cast<float>(shared->analysed.load(std::memory_order_relaxed)) /
           static_cast<float>(shared->positions);
}

bool MatchAnalyser::Done() const {
    return shared->ended.load(std::memory_order_acquire);
}

bool MatchAnalyser::Finished() const {
    return shared->finished.load(std::memory_order_acquire);
}

const records::MatchRecord& MatchAnalyser::Result() const {
    if (!shared->reviewTaken && Finished()) {
        shared->record.review = std::move(shared->review);
        shared->reviewTaken = true;
    }
    return shared->record;
}

std::string MatchAnalyser::Error() const {
    return Done() ? shared->error : std::string();
}

}  // namespace analysis
