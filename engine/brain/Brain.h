#pragma once
// The engine as a Gomocup brain: one protocol command per line in, answers
// out. Bad input gives an ERROR line (UNKNOWN for unknown commands) and the
// brain keeps running.

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/api/Engine.h"
#include "engine/search/TimeManager.h"

namespace gomoku {

class Brain {
public:
    explicit Brain(std::ostream& out);

    // Handles one line of input; false once END has been received.
    bool HandleLine(const std::string& line);
    // The time the next move may take, from the INFO values received so far.
    TimeBudget NextMoveBudget() const;

private:
    void HandleStart(const std::string& args);
    void HandleRestart();
    void HandleBegin();
    void HandleTurn(const std::string& args);
    void HandleBoardLine(const std::string& line);
    void HandleDone();
    void HandleTakeback(const std::string& args);
    void HandleInfo(const std::string& args);
    void HandleAbout();

    bool RequireGame();
    void CreateEngine(int size);
    void PlayAndAnswer();
    Pos AvoidMarks(const SearchResult& result) const;
    void Send(const std::string& line);

    std::ostream& out;
    std::unique_ptr<Engine> engine;
    bool readingBoard = false;
    struct BoardStone {
        int x, y, field;
    };
    std::vector<BoardStone> boardStones;
    // Crossings a BOARD listed with field 3: marked by the manager, a stone of
    // neither side, never answered on.
    std::vector<Pos> marks;

    // INFO values, times in milliseconds. A turn of 0 means as fast as possible,
    // a match of 0 no match limit; time left is negative until told.
    int64_t timeoutTurnMs = 5000;
    int64_t timeoutMatchMs = 0;
    int64_t timeLeftMs = -1;
    int64_t maxMemoryBytes = 0;
    int threads = 1;
};

}  // namespace gomoku
