#pragma once
// Threat-space search: forced wins by continuous fours (VCF) and by fours
// and open threes (VCT). The defender's replies are the crossings that can
// stop the threat plus every four of its own, so a win found here is sound.

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/board/Board.h"

namespace gomoku {

class ThreatSearch {
 public:
  ThreatSearch(Board& board, const std::atomic<bool>* stop = nullptr) : board(board), stop(stop) {}

  // First move of a forced win for `attacker` (who is to move), or NO_POS
  // when none is found within the depth and node budget.
  Pos FindVcf(Color attacker, int maxDepth, uint64_t nodeBudget);
  Pos FindVct(Color attacker, int maxDepth, int vcfDepth, uint64_t nodeBudget);

  uint64_t Nodes() const { return nodes; }
  bool Aborted() const { return aborted; }

 private:
  bool Vcf(Color a, int depth, Pos* first);
  bool VctAttack(Color a, int depth, Pos* first);
  bool VctDefend(Color a, int depth);
  bool OutOfBudget();
  void CollectFours(Color a, std::vector<Pos>& out) const;

  Board& board;
  const std::atomic<bool>* stop;
  uint64_t nodes = 0;
  uint64_t budget = 0;
  int vcfDepthInVct = 0;
  bool aborted = false;
};

}  // namespace gomoku
