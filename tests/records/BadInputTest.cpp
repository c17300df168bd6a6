// Files that cannot be opened whole: each gives a clear message, and a file that was readable
// up to a bad move opens up to the last legal move.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "records/RecordFormats.h"
#include "tests/records/RecordsTestSupport.h"

using namespace records;

namespace {

constexpr int NO_RECORD = -1;

struct BadFile {
    const char* name;
    std::string content;
    const char* error;  // a part of the message
    int movesKept;      // NO_RECORD: nothing opens
};

const std::string PSQ_HEADER = "Piskvorky 15x15, 11:11, 0\n";

const BadFile BAD_FILES[] = {
    {"empty.psq", "", "the file is empty", NO_RECORD},
    {"blank.sgf", " \r\n\n\t", "the file is empty", NO_RECORD},
    {"picture.psq", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), "not a text file", NO_RECORD},
    {"utf16.sgf", std::string("\xFF\xFE(\0;\0", 6), "not a text file", NO_RECORD},
    {"notes.dat", "hello world", "no record this game can open", NO_RECORD},
    {"notes.txt", "hello world", "\"hello\" at character 1 is not a move", NO_RECORD},
    {"letter.sgf", "Dear friend", "not an SGF record", NO_RECORD},
    {"letter.psq", "Dear friend,\n8,8\n", "not a .psq record", NO_RECORD},

    {"cut.psq", PSQ_HEADER + "8,8,0\n9,7,0\n10,", "line 4 is not a move: \"10,\"", 2},
    {"cut-time.psq", PSQ_HEADER + "8,8,0\n9,7,1x\n", "line 3 is not a move", 1},
    {"cut-value.sgf", "(;GM[4]SZ[15];B[hh];W[ig];B[j", "cut off inside the value of B", 2},
    {"cut-end.sgf", "(;GM[4]SZ[15];B[hh];W[ig]", "cut off before its closing \")\"", 2},
    {"garbage.sgf", "(;GM[4]SZ[15];B[hh];W[ig]%;B[jf])", "unexpected \"%\"", 2},
    {"novalue.sgf", "(;GM[4]SZ[15];B[hh];W;B[jf])", "property W has no value", 1},

    {"big.psq", PSQ_HEADER + "-1\n" + std::string(MAX_FILE_BYTES, ' '), "more than a record can be (1 MB)",
     NO_RECORD},
    {"large-board.psq", "Piskvorky 20x20, 11:11, 0\n10,10,0\n", "for a 20x20 board; only 15x15", NO_RECORD},
    {"go.sgf", "(;FF[4]GM[4]SZ[19];B[pd])", "board of size 19; only 15x15", NO_RECORD},
    {"chess.sgf", "(;FF[4]GM[1]SZ[15];B[hh])", "GM[1]", NO_RECORD},
    {"setup.sgf", "(;GM[4]SZ[15]AB[hh][ii];W[ig])", "sets up stones", NO_RECORD},
    {"no-moves.psq", PSQ_HEADER + "-1\n", "the record holds no moves", NO_RECORD},
    {"no-moves.sgf", "(;GM[4]SZ[15]PB[x])", "the record holds no moves", NO_RECORD},

    {"off-board.psq", PSQ_HEADER + "8,8,0\n16,3,0\n", "move 2 (16,3) lies off the 15x15 board", 1},
    {"off-board-zero.psq", PSQ_HEADER + "8,8,0\n9,9,0\n0,5,0\n", "move 3 (0,5) lies off", 2},
    {"off-board.sgf", "(;GM[4]SZ[15];B[hh];W[pp])", "move 2 (W[pp]) lies off", 1},
    {"off-board-caps.sgf", "(;GM[4]SZ[15];B[HH])", "move 1 (B[HH]) lies off", NO_RECORD},
    {"bad-point.sgf", "(;GM[4]SZ[15];B[hh];W[i7])", "move 2 (W[i7]) is not a point", 1},
    {"off-board.txt", "h8 p9", "move 2 (p9) lies off", 1},
    {"off-board-row.txt", "h8 i9 h16", "move 3 (h16) lies off", 2},
    {"off-board-row0.txt", "h8 h0", "move 2 (h0) lies off", 1},

    {"twice.psq", PSQ_HEADER + "8,8,0\n9,7,0\n8,8,0\n", "move 3 (8,8) is on a crossing that is already taken",
     2},
    {"twice.sgf", "(;GM[4]SZ[15];B[hh];W[ig];B[ig])", "move 3 (B[ig]) is on a crossing that is already taken",
     2},
    {"twice.txt", "h8 i9 j10 h8", "move 4 (h8) is on a crossing that is already taken", 3},

    {"after-five.txt", "h8 i8 h9 i9 h10 i10 h11 i11 h12 a1", "move 10 (a1) comes after the five", 9},
    {"after-five.psq", PSQ_HEADER + "8,8\n9,8\n8,7\n9,7\n8,6\n9,6\n8,5\n9,5\n8,4\n1,1\n",
     "move 10 (1,1) comes after the five", 9},
    {"after-five.sgf", "(;GM[4]SZ[15];B[hh];W[ih];B[hg];W[ig];B[hf];W[if];B[he];W[ie];B[hd];W[aa])",
     "move 10 (W[aa]) comes after the five", 9},

    {"colours.sgf", "(;GM[4]SZ[15];B[hh];B[ig])", "move 2 (B[ig]) is Black's, but White is to play", 1},
    {"white-first.sgf", "(;GM[4]SZ[15];W[hh])", "is White's, but Black is to play", NO_RECORD},
    {"both.sgf", "(;GM[4]SZ[15];B[hh]W[ig])", "move 1 gives both", NO_RECORD},
    {"pass.sgf", "(;GM[4]SZ[15];B[hh];W[];B[jf])", "move 2 is a pass", 1},
};

TEST(BadInput, EveryBadFileGetsAClearMessageAndKeepsItsLegalMoves) {
    records_test::TempFolder folder;
    for (const BadFile& bad : BAD_FILES) {
        SCOPED_TRACE(bad.name);
        std::string path = folder.File(bad.name);
        std::ofstream(path, std::ios::binary) << bad.content;
        ImportResult r = ReadRecordFile(path);
        EXPECT_NE(r.error.find(bad.error), std::string::npos) << "error: " << r.error;
        if (bad.movesKept == NO_RECORD) {
            EXPECT_FALSE(r.record) << WriteMoveText(*r.record);
            continue;
        }
        ASSERT_TRUE(r.record);
        EXPECT_EQ(r.record->moves.size(), size_t(bad.movesKept));
        EXPECT_EQ(r.record->mode, Mode::Imported);
    }
}

TEST(BadInput, AFiveBeforeTheBadMoveStillDecidesTheResult) {
    ImportResult r = ReadMoveText("h8 i8 h9 i9 h10 i10 h11 i11 h12 a1");
    ASSERT_TRUE(r.record);
    EXPECT_EQ(r.record->outcome, Outcome::FirstMoverWins);
}

TEST(BadInput, MissingFilesAndFoldersAreNamed) {
    records_test::TempFolder folder;
    ImportResult missing = ReadRecordFile(folder.File("gone.psq"));
    EXPECT_FALSE(missing.record);
    EXPECT_NE(missing.error.find("there is no such file"), std::string::npos) << missing.error;
    ImportResult dir = ReadRecordFile(folder.path);
    EXPECT_FALSE(dir.record);
    EXPECT_NE(dir.error.find("it is a folder"), std::string::npos) << dir.error;
}

// A damaged name must not break what the record list later writes as JSON.
TEST(BadInput, StrayBytesInNamesBecomeText) {
    ImportResult r = ReadSgf("(;GM[4]SZ[15]PB[Jos\xE9]PW[a\tb\x01];B[hh])");
    ASSERT_TRUE(r.record) << r.error;
    EXPECT_EQ(r.record->firstMoverName, "Jos\xC3\xA9");
    EXPECT_EQ(r.record->secondMoverName, "a b");
}

}  // namespace
