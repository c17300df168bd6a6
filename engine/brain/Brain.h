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

namespace gomoku {

class Brain {
public:
    explicit Brain(std::ostream& out);

    // Handles one line of input; false once END has been received.
    bool HandleLine(const std::string& line);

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
    int64_t TurnBudgetMs() const;
    void Send(const std::string& line);

    std::ostream& out;
    std::unique_ptr<Engine> engine;
    bool readingBoard = false;
    struct BoardStone {
        int x, y, field;
    };
    std::vector<BoardStone> boardStones;

    // INFO values; times in milliseconds, 0 meaning "not given".
    int64_t timeoutTurnMs = 5000;
    int64_t timeoutMatchMs = 0;
    int64_t timeLeftMs = 0;
    int64_t maxMemoryBytes = 0;
};

}  // namespace gomoku
