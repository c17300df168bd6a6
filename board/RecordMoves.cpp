#include "board/RecordMoves.h"

#include "board/ChessTypes.h"

std::vector<std::int32_t> PackedMovesOf(const records::MatchRecord& record) {
    std::vector<std::int32_t> packed;
    packed.reserve(record.moves.size());
    for (const records::Move& m : record.moves) packed.push_back(PackMove(m.x, m.y));
    return packed;
}

std::vector<float> PlayerChances(const records::MatchRecord& record) {
    std::vector<float> chances;
    if (record.review.size() != record.moves.size()) return chances;
    for (const records::MoveReview& r : record.review)
        chances.push_back(record.playerMovedFirst ? r.firstMoverWinChance : 1 - r.firstMoverWinChance);
    return chances;
}
