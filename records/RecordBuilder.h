#pragma once
// Builds an imported record move by move, judging each move by the rules as the file gives it:
// on the board, on a free crossing, not after a five. The first broken rule (or a format fault
// the reader reports) ends the record there; what came before is kept.
#include <string>
#include <string_view>

#include "board/FiveInRow.h"
#include "records/RecordFormats.h"

namespace records {

class RecordBuilder {
public:
    RecordBuilder();

    // Plays the next move; asWritten is the move in the file's own notation, for the message.
    // False when the move breaks a rule or an earlier fault already ended the record.
    bool Play(Move move, std::string_view asWritten);
    // A fault of the file itself after the moves so far (a cut-off line, a bad coordinate).
    void Fail(std::string error);
    bool Failed() const { return !error.empty(); }
    size_t MoveCount() const { return record.moves.size(); }

    MatchRecord& Record() { return record; }
    // The outcome comes from the moves when they hold a five; else fromFile (a result the file
    // states); else a full board is a draw. A record without a single move is an error.
    ImportResult Finish(Outcome fromFile = Outcome::Unfinished);

private:
    MatchRecord record;
    five_in_row::Grid grid{};
    bool five = false;
    std::string error;
};

// "move 12 (h8)": how messages name a move.
std::string DescribeMove(size_t number, std::string_view asWritten);

}  // namespace records
