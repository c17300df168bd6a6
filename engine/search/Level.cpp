#include "engine/search/Level.h"

#include <algorithm>

namespace gomoku {
namespace {

// Levels 2 and 3 run on the game's main thread and must answer well within
// 50 ms; levels 4 to 8 stay quick enough for a phone, level 10 up to ~3 s.
constexpr LevelSettings LEVELS[MAX_LEVEL] = {
    // time  depth vcf  vcfNodes vct vctNodes defendVcf mistake% choices
    {10, 1, 0, 0, 0, 0, false, 45, 5},             // 1
    {15, 2, 0, 0, 0, 0, false, 30, 4},             // 2
    {30, 4, 8, 3000, 0, 0, false, 12, 3},          // 3
    {150, 8, 14, 20000, 0, 0, true, 3, 2},         // 4
    {300, 10, 16, 40000, 0, 0, true, 0, 1},        // 5
    {450, 64, 20, 80000, 4, 20000, true, 0, 1},    // 6
    {700, 64, 20, 120000, 6, 50000, true, 0, 1},   // 7
    {1100, 64, 24, 150000, 6, 80000, true, 0, 1},  // 8
    {1700, 64, 24, 200000, 8, 150000, true, 0, 1}, // 9
    {2400, 64, 30, 300000, 8, 250000, true, 0, 1}, // 10
};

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
  return limits;
}

}  // namespace gomoku
