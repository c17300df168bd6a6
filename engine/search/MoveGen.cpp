#include "engine/search/MoveGen.h"

namespace gomoku {

MoveSet GenerateMoves(const Board& board, Color me, std::vector<Pos>& moves) {
    moves.clear();
    Color opp = Opponent(me);
    if (board.ThreatCount(me, T_FIVE)) {
        moves.push_back(board.FindThreat(me, T_FIVE));
        return MoveSet::WIN;
    }
    int oppFives = board.ThreatCount(opp, T_FIVE);
    if (oppFives) {
        moves.push_back(board.FindThreat(opp, T_FIVE));
        return oppFives >= 2 ? MoveSet::LOST : MoveSet::BLOCK;
    }
    if (board.ThreatCount(opp, T_FLEX4)) {
        // Every crossing where the opponent would make a four covers all ways
        // to stop the three; our own fours gain a tempo instead.
        board.ForEachThreat(opp, true, [&](Pos q) { moves.push_back(q); });
        board.ForEachThreat(me, true, [&](Pos q) {
            if (board.ThreatAt(opp, q) < T_B4) moves.push_back(q);
        });
        return MoveSet::DEFEND;
    }
    for (Pos q : board.AllCrossings())
        if (board.IsCandidate(q)) moves.push_back(q);
    return MoveSet::ALL;
}

}  // namespace gomoku
