#pragma once
// A small stand-in for libGomokuEngine: keeps the move record, judges five in a row, answers
// GetMove from a queue (or the first free crossing) and logs every call.
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "board/AIEngine.h"
#include "board/ChessTypes.h"

namespace fake_engine {

struct State {
    std::mutex mutex;
    std::vector<std::string> calls;       // "NewGame 15 1", "HumanGo 7 7", "GetMove 8 20", ...
    std::vector<std::int32_t> record;     // packed moves in play order
    std::deque<std::int32_t> answers;     // next GetMove results; empty: first free crossing
    std::atomic<bool> holdSearch{false};  // GetMove waits while set (until Free)
    std::atomic<bool> freed{false};
    std::atomic<int> searches{0};
};

State& Get();
// Installs the fake into AIEngine and resets its state.
void Install();
std::vector<std::string> Calls();
bool HasCall(const std::string& call);
int CountCalls(const std::string& prefix);

}  // namespace fake_engine
