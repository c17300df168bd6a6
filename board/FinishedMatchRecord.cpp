#include "board/FinishedMatchRecord.h"

#include "board/ChessTypes.h"
#include "board/FiveInRow.h"

records::MatchRecord RecordOfMatch(const FinishedMatch& match) {
    records::MatchRecord record;
    record.unixTime = match.unixTime;
    record.mode = match.mode;
    record.playerMovedFirst = match.playerMovedFirst;
    record.level = match.mode == records::Mode::SinglePlayer ? match.level : 0;
    record.firstMoverName = match.playerMovedFirst ? match.playerName : match.opponentName;
    record.secondMoverName = match.playerMovedFirst ? match.opponentName : match.playerName;
    record.hintsUsed = match.hintsUsed;
    for (std::int32_t packed : match.packedMoves) record.moves.push_back({packed & 0xFFFF, packed >> 16});
    const int five = five_in_row::FirstFive(match.packedMoves);
    if (five >= 0)
        record.outcome = five % 2 == 0 ? records::Outcome::FirstMoverWins : records::Outcome::SecondMoverWins;
    else if (match.packedMoves.size() == static_cast<size_t>(five_in_row::SIZE * five_in_row::SIZE))
        record.outcome = records::Outcome::Draw;
    else
        record.outcome = records::Outcome::Unfinished;
    return record;
}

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
