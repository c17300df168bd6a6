#include "tests/board/FakeEngine.h"

#include <chrono>
#include <thread>

namespace fake_engine {
namespace {

constexpr int SIZE = 15;

void Log(const std::string& call) {
    std::lock_guard<std::mutex> lock(Get().mutex);
    Get().calls.push_back(call);
}

bool Occupied(const std::vector<std::int32_t>& record, std::int32_t move) {
    for (std::int32_t m : record)
        if (m == move) return true;
    return false;
}

// Colour of record entry i is i % 2; five in a row through the newest stone wins.
bool NewestWins(const std::vector<std::int32_t>& record) {
    if (record.empty()) return false;
    int side = (record.size() - 1) % 2;
    auto owned = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= SIZE || y >= SIZE) return false;
        for (size_t i = side; i < record.size(); i += 2)
            if (record[i] == PackMove(x, y)) return true;
        return false;
    };
    int x = record.back() & 0xFFFF, y = record.back() >> 16;
    const int dirs[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    for (auto& d : dirs) {
        int run = 1;
        for (int s = 1; owned(x + d[0] * s, y + d[1] * s); ++s) ++run;
        for (int s = 1; owned(x - d[0] * s, y - d[1] * s); ++s) ++run;
        if (run >= 5) return true;
    }
    return false;
}

std::int32_t Test(std::int32_t a) {
    return a;
}
void NewGame(std::int32_t size, std::int32_t type) {
    Log("NewGame " + std::to_string(size) + " " + std::to_string(type));
    std::lock_guard<std::mutex> lock(Get().mutex);
    Get().record.clear();
    Get().freed = false;
}
void HumanGo(std::int32_t x, std::int32_t y) {
    Log("HumanGo " + std::to_string(x) + " " + std::to_string(y));
    std::lock_guard<std::mutex> lock(Get().mutex);
    Get().record.push_back(PackMove(x, y));
}
std::int32_t GetMove(std::int32_t level, std::int32_t time) {
    Log("GetMove " + std::to_string(level) + " " + std::to_string(time));
    ++Get().searches;
    while (Get().holdSearch && !Get().freed) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::lock_guard<std::mutex> lock(Get().mutex);
    if (Get().freed) return AIEngine::NO_MOVE;
    std::int32_t move = AIEngine::NO_MOVE;
    while (!Get().answers.empty() && move == AIEngine::NO_MOVE) {
        std::int32_t next = Get().answers.front();
        Get().answers.pop_front();
        if (!Occupied(Get().record, next)) move = next;
    }
    for (int i = 0; i < SIZE * SIZE && move == AIEngine::NO_MOVE; ++i)
        if (!Occupied(Get().record, PackMove(i % SIZE, i / SIZE))) move = PackMove(i % SIZE, i / SIZE);
    if (move != AIEngine::NO_MOVE) Get().record.push_back(move);
    return move;
}
std::int32_t IsWin() {
    std::lock_guard<std::mutex> lock(Get().mutex);
    return NewestWins(Get().record) ? 1 : 0;
}
void Undo() {
    Log("Undo");
    std::lock_guard<std::mutex> lock(Get().mutex);
    if (!Get().record.empty()) Get().record.pop_back();
}
void Free() {
    Log("Free");
    Get().freed = true;
    std::lock_guard<std::mutex> lock(Get().mutex);
    Get().record.clear();
}

}  // namespace

State& Get() {
    static State state;
    return state;
}

void Install() {
    State& s = Get();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.calls.clear();
        s.record.clear();
        s.answers.clear();
    }
    s.holdSearch = false;
    s.freed = false;
    s.searches = 0;
    EngineEntryPoints e;
    e.test = &Test;
    e.NewGame = &NewGame;
    e.HumanGo = &HumanGo;
    e.GetMove = &GetMove;
    e.IsWin = &IsWin;
    e.Undo = &Undo;
    e.Free = &Free;
    AIEngine::UseEntryPoints(e);
}

std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> lock(Get().mutex);
    return Get().calls;
}

bool HasCall(const std::string& call) {
    for (auto& c : Calls())
        if (c == call) return true;
    return false;
}

int CountCalls(const std::string& prefix) {
    int n = 0;
    for (auto& c : Calls())
        if (c.rfind(prefix, 0) == 0) ++n;
    return n;
}

}  // namespace fake_engine
