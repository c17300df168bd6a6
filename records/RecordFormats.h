#pragma once
// Standard record files: Gomocup .psq, SGF (FF[4] GM[4] SZ[15]) and a compact move text for
// the clipboard. Writers produce what other Gomoku programs open; readers take the common
// variants those programs write. A file that cannot be read gives an error, never a crash.
#include <optional>
#include <string>
#include <string_view>

#include "records/MatchRecord.h"

namespace records {

constexpr int BOARD_SIZE = 15;
constexpr size_t MAX_FILE_BYTES = 1 << 20;

struct ImportResult {
    std::optional<MatchRecord> record;  // the moves up to the last legal one (mode Imported)
    std::string error;                  // empty when the whole file was read cleanly
    // When the record holds fewer moves than the file (a taken crossing, play after five),
    // error says why and record keeps what came before.
};

std::string WritePsq(const MatchRecord& record);
std::string WriteSgf(const MatchRecord& record);
std::string WriteMoveText(const MatchRecord& record);

ImportResult ReadPsq(std::string_view text);
ImportResult ReadSgf(std::string_view text);
ImportResult ReadMoveText(std::string_view text);
// By content (and the name's extension as a hint): .psq, .sgf or a move text; the size cap
// and the error for files of no known format live here.
ImportResult ReadRecordFile(const std::string& path);

}  // namespace records
