#include "match/RecordKeeper.h"

#include <chrono>

#include "board/BoardManager.h"
#include "board/FiveInRow.h"
#include "platform/core/Log.h"
#include "records/RecordStore.h"
#include "records/ReviewSession.h"

namespace {

records::Outcome OutcomeOf(LocalResult result, bool localMovedFirst) {
    if (result == LocalResult::Draw) return records::Outcome::Draw;
    bool firstMoverWon = (result == LocalResult::Won) == localMovedFirst;
    return firstMoverWon ? records::Outcome::FirstMoverWins : records::Outcome::SecondMoverWins;
}

std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

records::MatchRecord RecordKeeper::BuildRecord(const EndedMatch& match) {
    records::MatchRecord record;
    record.unixTime = match.unixTime ? match.unixTime : Now();
    record.mode = match.mode;
    record.firstMoverName = match.localMovedFirst ? match.localName : match.otherName;
    record.secondMoverName = match.localMovedFirst ? match.otherName : match.localName;
    record.level = match.mode == records::Mode::SinglePlayer ? match.level : 0;
    record.playerMovedFirst = match.localMovedFirst;
    record.outcome = OutcomeOf(match.result, match.localMovedFirst);
    record.moves = match.moves;
    record.hintsUsed = match.hintsUsed;
    return record;
}

std::string RecordKeeper::Keep(const EndedMatch& match) {
    // A result with no stone (a resignation before the first move) leaves nothing to review.
    if (match.moves.empty()) return "";
    records::MatchRecord record = BuildRecord(match);
    std::string id = records::RecordStore::Add(record);
    if (id.empty()) {
        platform::Debug::LogWarning("Records: the finished match of " + std::to_string(record.moves.size()) +
                                    " moves could not be stored");
        return "";
    }
    record.id = id;
    records::ReviewSession::SetCurrent(std::move(record));
    return id;
}

LocalResult RecordKeeper::ResultOnBoard(const EndedMatch& match) {
    std::vector<std::int32_t> packed;
    packed.reserve(match.moves.size());
    for (const records::Move& m : match.moves) packed.push_back(PackMove(m.x, m.y));
    const int five = five_in_row::FirstFive(packed);
    if (five < 0) return LocalResult::Draw;
    const bool firstMoverWon = five % 2 == 0;
    return firstMoverWon == match.localMovedFirst ? LocalResult::Won : LocalResult::Lost;
}

void RecordKeeper::ReadBoard(const BoardManager& board, EndedMatch& match) {
    match.moves.clear();
    match.moves.reserve(board.State.size());
    for (const Chess* chess : board.State) match.moves.push_back({chess->chessModel.x, chess->chessModel.y});
    // The first stone says who moved first, whatever path set the match up.
    ChessGroup first = board.State.empty() ? board.whoMoveFirst : board.State.front()->chessGroup;
    match.localMovedFirst = first == board.meChess;
    match.hintsUsed = board.hintsUsed;
}
