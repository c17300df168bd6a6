#pragma once
// A match record as the record list stores it: one JSON object holding every field, the
// review included. Moves are written in the move-text notation, "h8 i9" (column 'a' + x,
// row y + 1 of the board coordinates).
#include <optional>
#include <string>
#include <string_view>

#include "records/MatchRecord.h"

namespace records {

// Marks our files, so that a stray JSON file in the folder is not taken for a record.
constexpr const char* RECORD_FORMAT_NAME = "gomoku-match-record";
constexpr int RECORD_FORMAT_VERSION = 1;

std::string RecordToJson(const MatchRecord& record);

struct ParsedRecord {
    std::optional<MatchRecord> record;
    std::string error;  // why the text is no record we can use
};
// Checks every field: types, names of the enumerations, moves on free crossings of the board,
// a review that is empty or covers every move.
ParsedRecord RecordFromJson(std::string_view text);

}  // namespace records
