#include "engine/search/Level.h"

#include <algorithm>

namespace gomoku {
namespace {

// Levels 2 and 3 run on the game's main thread and must answer well within
// 50 ms; levels 4 to 8 stay quick enough for a phone, level 10 up to ~3 s.
constexpr LevelSettings LEVELS[MAX_LEVEL] = {
    // time depth vcf vcfNodes vct vctNodes defendVcf mistake% choices overlooksThrees
    {10, 1, 0, 0, 0, 0, false, 45, 5, true},               // 1
    {12, 2, 0, 0, 0, 0, false, 30, 4, true},               // 2
    {20, 3, 8, 3000, 0, 0, false, 15, 3, false},           // 3
    {120, 4, 12, 15000, 0, 0, true, 3, 2, false},          // 4
    {200, 5, 14, 25000, 0, 0, true, 0, 1, false},          // 5
    {300, 6, 16, 40000, 0, 0, true, 0, 1, false},          // 6
    {500, 7, 18, 60000, 2, 10000, true, 0, 1, false},      // 7
    {800, 8, 20, 100000, 4, 30000, true, 0, 1, false},     // 8
    {1500, 10, 24, 200000, 6, 100000, true, 0, 1, false},  // 9
    {2400, 64, 30, 300000, 8, 250000, true, 0, 1, false},  // 10
};

// The opponent's win by threes, if we passed, is looked for within this many nodes.
constexpr uint64_t VCT_DEFENCE_PASS_NODES = 6000;

}  // namespace

const LevelSettings& SettingsForLevel(int level) {
    return LEVELS[std::clamp(level, MIN_LEVEL, MAX_LEVEL) - 1];
}

SearchLimits LimitsForLevel(int level, int64_t timeLimitMs) {
    const LevelSettings& s = SettingsForLevel(level);
    SearchLimits limits;
    limits.timeMs = timeLimitMs > 0 ? std::min(s.timeMs, timeLimitMs) : s.timeMs;
    limits.maxDepth = s.maxDepth;
    limits.vcfDepth = s.vcfDepth;
    limits.vcfNodes = s.vcfNodes;
    limits.vctDepth = s.vctDepth;
    limits.vctNodes = s.vctNodes;
    limits.defendVcf = s.defendVcf;
    // Only the strongest level spends its time on the opponent's slower threats.
    if (level >= MAX_LEVEL) limits.defendVctNodes = VCT_DEFENCE_PASS_NODES;
    // The depth caps of the lower levels were set for a root searched in full:
    // only the level without a cap reduces late root moves.
    limits.reduceRoot = s.maxDepth >= SearchLimits{}.maxDepth;
    return limits;
}

}  // namespace gomoku
