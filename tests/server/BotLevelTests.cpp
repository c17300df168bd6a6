#include "server/bots/BotLevel.h"
#include "server/bots/BotWorkers.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>

#include <future>

namespace GomokuServer {
namespace {

TEST(BotLevel, TheRecordChoosesTheLevel) {
    struct Case {
        int64_t wins, games;
        int fixed;
        int engineLevel;
        const char* name;
        bool grantsUndo;
    };
    const Case cases[] = {
        {0, 0, 0, 2, "Bot \xC2\xB7 Easy", true},  // a new player
        {9, 9, 0, 2, "Bot \xC2\xB7 Easy", true},  // still under 10 games, however good
        {5, 10, 0, 3, "Bot \xC2\xB7 Normal", true},
        {24, 30, 0, 3, "Bot \xC2\xB7 Normal", true},   // fewer than 25 wins
        {44, 100, 0, 3, "Bot \xC2\xB7 Normal", true},  // under 45 %
        {45, 100, 0, 4, "Bot \xC2\xB7 Hard", false},
        {99, 120, 0, 4, "Bot \xC2\xB7 Hard", false},   // fewer than 100 wins
        {150, 260, 0, 4, "Bot \xC2\xB7 Hard", false},  // under 60 %
        {100, 160, 0, 6, "Bot \xC2\xB7 Very hard", false},
        {0, 0, 8, 8, "Bot \xC2\xB7 Expert", false},  // the setting overrides the record
        {500, 500, 1, 1, "Bot \xC2\xB7 Easy", true},
        {0, 0, 4, 4, "Bot \xC2\xB7 Hard", false},
    };
    for (const auto& c : cases) {
        const BotLevel level = LevelForRecord(c.wins, c.games, c.fixed);
        SCOPED_TRACE(std::to_string(c.wins) + "/" + std::to_string(c.games) + " fixed " +
                     std::to_string(c.fixed));
        EXPECT_EQ(level.engineLevel, c.engineLevel);
        EXPECT_EQ(BotName(level), c.name);
        EXPECT_EQ(level.grantsUndo, c.grantsUndo);
    }
}

// Searches must give way to the relay: the workers run at the lowest priority
// Linux has, however busy the machine.
TEST(BotWorkers, SearchesRunAtTheLowestPriority) {
    BotWorkers workers(1);
    std::promise<std::pair<int, int>> seen;
    workers.Submit([&seen] { seen.set_value({sched_getscheduler(0), getpriority(PRIO_PROCESS, 0)}); });
    const auto [policy, nice] = seen.get_future().get();
    EXPECT_EQ(policy, SCHED_IDLE);
    EXPECT_EQ(nice, 19);
}

}  // namespace
}  // namespace GomokuServer
