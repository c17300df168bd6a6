#include "records/RecordBuilder.h"

namespace records {

std::string DescribeMove(size_t number, std::string_view asWritten) {
    return "move " + std::to_string(number) + " (" + std::string(asWritten) + ")";
}

RecordBuilder::RecordBuilder() {
    record.mode = Mode::Imported;
}

bool RecordBuilder::Play(Move move, std::string_view asWritten) {
    if (Failed()) return false;
    size_t number = record.moves.size() + 1;
    if (move.x < 0 || move.y < 0 || move.x >= BOARD_SIZE || move.y >= BOARD_SIZE) {
        Fail(DescribeMove(number, asWritten) + " lies off the 15x15 board");
        return false;
    }
    if (five) {
        Fail(DescribeMove(number, asWritten) + " comes after the five that ended the game");
        return false;
    }
    if (grid[move.y][move.x] != 0) {
        Fail(DescribeMove(number, asWritten) + " is on a crossing that is already taken");
        return false;
    }
    grid[move.y][move.x] = static_cast<std::uint8_t>(1 + record.moves.size() % 2);
    record.moves.push_back(move);
    five = five_in_row::Through(grid, move.x, move.y);
    return true;
}

void RecordBuilder::Fail(std::string why) {
    if (!Failed()) error = std::move(why);
}

ImportResult RecordBuilder::Finish(Outcome fromFile) {
    if (record.moves.empty())
        return {std::nullopt, Failed() ? error : std::string("the record holds no moves")};
    if (five)
        record.outcome = record.moves.size() % 2 == 1 ? Outcome::FirstMoverWins : Outcome::SecondMoverWins;
    else if (fromFile != Outcome::Unfinished)
        record.outcome = fromFile;
    else if (record.moves.size() == size_t(BOARD_SIZE) * BOARD_SIZE)
        record.outcome = Outcome::Draw;
    else
        record.outcome = Outcome::Unfinished;
    return {std::move(record), error};
}

}  // namespace records
