#pragma once
// The single player's hint: the engine's move for the player at the current opponent's level,
// shown as a ghost stone until the next stone is placed. The engine runs on a worker thread
// of its own (it replays the match's moves into a private gomoku::Engine and asks it for a
// move); the main thread only polls for the answer. Every hint asked counts in
// BoardManager::hintsUsed.
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "board/BoardManager.h"
#include "board/ReviewGhosts.h"
#include "platform/ui/Button.h"

class HintAdvisor : public platform::Component {
public:
    static constexpr std::int64_t HINT_TIME_MS = 3000;  // a hint never keeps the player waiting long
    static constexpr std::int32_t NO_ANSWER = INT32_MIN;

    BoardManager* board = nullptr;
    ReviewGhosts* ghosts = nullptr;
    platform::Button* button = nullptr;

    void OnHint();
    // The hint on the board as "x y", or "none"; "thinking" while the worker runs.
    std::string Shown() const;
    bool Thinking() const { return thinking.load(); }
    // Blocks (real time) until the worker has answered; false on time-out.
    bool WaitForAnswer(double seconds) const;

    // The engine's move at `level` for the side to move after `moves` (packed, play order), or
    // NO_ANSWER. Runs the search on the calling thread.
    static std::int32_t Advise(const std::vector<std::int32_t>& moves, int level, std::int64_t timeMs,
                               const std::atomic<bool>* stop);

protected:
    void Update() override;
    void OnDestroy() override;

private:
    bool PlayerMayAsk() const;
    void Retire();

    std::thread worker;
    std::atomic<bool> thinking{false};
    std::atomic<bool> stop{false};
    std::atomic<std::int32_t> answer{NO_ANSWER};
    size_t askedAt = 0;    // stones on the board when the hint was asked
    bool showing = false;  // a ghost stands on the board
    int shownX = -1, shownY = -1;
};
