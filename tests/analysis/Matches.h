#pragma once
// Matches with known faults and the polling loop the analyser tests share.
#include <chrono>
#include <thread>
#include <vector>

#include "analysis/MatchAnalyser.h"

namespace analysis_test {

using Clock = std::chrono::steady_clock;

constexpr analysis::AnalysisBudget QUICK{40};
// Far longer than any test waits: finishing in time proves the search was stopped.
constexpr analysis::AnalysisBudget ENDLESS{600000};

inline records::MatchRecord Match(std::vector<records::Move> moves) {
    records::MatchRecord record;
    record.id = "test";
    record.moves = std::move(moves);
    return record;
}

// Black builds a four on row 7 (blocked at 5), White ignores it at move 8 and Black makes five.
inline records::MatchRecord IgnoredFour() {
    return Match({{7, 7}, {7, 8}, {6, 7}, {5, 7}, {8, 7}, {6, 8}, {9, 7}, {8, 8}, {10, 7}});
}

// Black's open three on row 7 stands after move 5; White ignores it, and at move 7 Black,
// with five in two, plays far away instead; White then blocks.
inline records::MatchRecord MissedWin() {
    return Match({{7, 7}, {7, 8}, {8, 7}, {8, 8}, {9, 7}, {1, 13}, {13, 1}, {10, 7}});
}

// Black's closed three on row 7 and two on column 8 meet at (8, 7): five in three from move
// 11, which Black plays far away; White then takes (8, 7).
inline records::MatchRecord MissedFourThree() {
    return Match(
        {{5, 7}, {4, 7}, {6, 7}, {6, 6}, {7, 7}, {7, 8}, {8, 5}, {9, 6}, {8, 6}, {5, 8}, {1, 1}, {8, 7}});
}

// Polls as the game's frame loop would; false when the worker is still busy at the deadline.
inline bool WaitDone(const analysis::MatchAnalyser& analyser,
                     std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    auto deadline = Clock::now() + limit;
    while (!analyser.Done()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace analysis_test
