#pragma once
// Strength levels: each maps to search limits and, for the weak levels, a
// rate of human-like mistakes (a plausible second-choice move).

#include <cstdint>

#include "engine/search/Search.h"

namespace gomoku {

constexpr int MIN_LEVEL = 1;
constexpr int MAX_LEVEL = 10;

struct LevelSettings {
    int64_t timeMs;
    int maxDepth;
    int vcfDepth;
    uint64_t vcfNodes;
    int vctDepth;
    uint64_t vctNodes;
    bool defendVcf;
    int mistakePercent;    // chance of playing a plausible lesser move
    int mistakeChoices;    // how many of the best root moves a mistake picks from
    bool overlooksThrees;  // mistakes pick from every crossing by shape, so an open three may go unanswered
};

// Levels outside MIN_LEVEL..MAX_LEVEL are clamped.
const LevelSettings& SettingsForLevel(int level);

// Search limits for a level, with the time bounded by `timeLimitMs` when positive.
SearchLimits LimitsForLevel(int level, int64_t timeLimitMs);

}  // namespace gomoku
