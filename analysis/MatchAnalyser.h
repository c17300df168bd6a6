#pragma once
// Runs the engine over every position of a match on a worker thread, at full strength, and
// marks each move by the mover's loss of win chance. The main thread polls Progress and Done;
// nothing here touches the scene, and the worker never calls game code.
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "records/MatchRecord.h"

namespace analysis {

struct AnalysisBudget {
    std::int64_t msPerPosition = 300;
};

class MatchAnalyser {
public:
    MatchAnalyser();
    // Stops a running analysis and waits for its worker.
    ~MatchAnalyser();
    MatchAnalyser(const MatchAnalyser&) = delete;
    MatchAnalyser& operator=(const MatchAnalyser&) = delete;

    // Starts analysing a copy of `record` (a running analysis is stopped first).
    void Start(const records::MatchRecord& record, AnalysisBudget budget = {});
    // Asks the worker to end; Done() turns true soon after, with Finished() false.
    void Stop();

    bool Running() const;
    // Positions analysed so far over positions in all, 0..1.
    float Progress() const;
    // The worker has ended (finished or stopped).
    bool Done() const;
    // Every position was analysed: Result() holds the record with its review filled.
    bool Finished() const;
    // The record as started, with `review` one entry per move once Finished().
    const records::MatchRecord& Result() const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared;
    std::thread worker;
};

}  // namespace analysis
