#include "server/bots/BotLevel.h"

namespace GomokuServer {
namespace {

constexpr BotLevel EASY{2, "Easy", true};
constexpr BotLevel NORMAL{3, "Normal", true};
constexpr BotLevel HARD{4, "Hard", false};
constexpr BotLevel VERY_HARD{6, "Very hard", false};

}  // namespace

BotLevel LevelForRecord(int64_t wins, int64_t games, int fixedLevel) {
    if (fixedLevel > 0) {
        if (fixedLevel <= 2) return {fixedLevel, EASY.label, true};
        if (fixedLevel == 3) return NORMAL;
        if (fixedLevel <= 5) return {fixedLevel, HARD.label, false};
        if (fixedLevel <= 7) return {fixedLevel, VERY_HARD.label, false};
        return {fixedLevel > 10 ? 10 : fixedLevel, "Expert", false};
    }
    if (games < 10) return EASY;
    // Shares in whole percent, so the thresholds read exactly as documented.
    const int64_t share = wins * 100 / games;
    if (wins < 25 || share < 45) return NORMAL;
    if (wins < 100 || share < 60) return HARD;
    return VERY_HARD;
}

std::string BotName(const BotLevel& level) {
    return std::string("Bot \xC2\xB7 ") + level.label;
}

}  // namespace GomokuServer
