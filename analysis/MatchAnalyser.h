#pragma once
// Runs the engine over every position of a match on a worker thread, at full strength, and
// marks each move by the mover's loss of win chance. The main thread polls Progress and Done;
// nothing here touches the scene, and the worker never calls game code.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "records/MatchRecord.h"

namespace analysis {

struct AnalysisBudget {
    std::int64_t msPerPosition = 300;
};

// Smaller budgets are raised to this one: the engine reads 0 as "no time limit".
constexpr std::int64_t MIN_MS_PER_POSITION = 1;
// The board every record is played on.
constexpr int RECORD_BOARD_SIZE = 15;

class MatchAnalyser {
public:
    MatchAnalyser();
    // Stops a running analysis and waits for its worker.
    ~MatchAnalyser();
    MatchAnalyser(const MatchAnalyser&) = delete;
    MatchAnalyser& operator=(const MatchAnalyser&) = delete;

    // Starts analysing a copy of `record` (a running analysis is stopped first, and waited
    // for). A record without moves finishes at once, on the calling thread.
    void Start(const records::MatchRecord& record, AnalysisBudget budget = {});
    // Asks the worker to end; Done() turns true soon after, with Finished() false.
    void Stop();

    bool Running() const;
    // Positions analysed so far over positions in all, 0..1 (the position after the last
    // move counts: it judges that move).
    float Progress() const;
    // The worker has ended (finished, stopped or refused the record); false before any Start.
    bool Done() const;
    // Every position was analysed: Result() holds the record with its review filled.
    bool Finished() const;
    // The record as started, with `review` one entry per move once Finished().
    const records::MatchRecord& Result() const;
    // Why the record could not be analysed (a move off the board, on a taken crossing or
    // after a five), once Done(); empty otherwise.
    std::string Error() const;

private:
    void StopAndJoin();

    struct Shared;
    std::shared_ptr<Shared> shared;
    std::thread worker;
};

}  // namespace analysis
