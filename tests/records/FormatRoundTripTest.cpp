// Every writer's output reads back as the same match, and each format puts the corners where
// other programs draw them: our (0, 0) is the bottom-left crossing of the picture.
#include <gtest/gtest.h>

#include "records/RecordFormats.h"
#include "tests/records/RecordsTestSupport.h"

using namespace records;
using records_test::Moves;

namespace {

MatchRecord Sample(const std::string& moves, Outcome outcome) {
    MatchRecord r;
    r.mode = Mode::TwoPlayer;
    r.firstMoverName = "Ann [the \\ first]";
    r.secondMoverName = "Bo\xC3\xABl";  // Boël
    r.unixTime = 1798105200;            // 2026-12-24 09:40 UTC
    r.outcome = outcome;
    r.moves = Moves(moves);
    return r;
}

struct Codec {
    const char* name;
    std::string (*write)(const MatchRecord&);
    ImportResult (*read)(std::string_view);
    bool keepsNames;
};
const Codec CODECS[] = {{"psq", WritePsq, ReadPsq, true},
                        {"sgf", WriteSgf, ReadSgf, true},
                        {"text", WriteMoveText, ReadMoveText, false}};

TEST(FormatRoundTrip, EveryFormatReadsBackTheSameMatch) {
    const MatchRecord games[] = {
        // Black's five in the h column on move 9.
        Sample("h8 i8 h9 i9 h10 i10 h11 i11 h12", Outcome::FirstMoverWins),
        // White's diagonal five from the corner, on move 10.
        Sample("h8 a1 h9 b2 h10 c3 o15 d4 a15 e5", Outcome::SecondMoverWins),
        // All four corners and the edges, unfinished.
        Sample("a1 o1 a15 o15 h1 h15 a8 o8", Outcome::Unfinished),
    };
    for (const Codec& codec : CODECS)
        for (const MatchRecord& game : games) {
            SCOPED_TRACE(std::string(codec.name) + ": " + WriteMoveText(game));
            std::string file = codec.write(game);
            ImportResult back = codec.read(file);
            ASSERT_TRUE(back.record) << back.error << "\n" << file;
            EXPECT_EQ(back.error, "");
            EXPECT_EQ(back.record->moves, game.moves);
            EXPECT_EQ(back.record->outcome, game.outcome);
            EXPECT_EQ(back.record->mode, Mode::Imported);
            if (codec.keepsNames) {
                EXPECT_EQ(back.record->firstMoverName, game.firstMoverName);
                EXPECT_EQ(back.record->secondMoverName, game.secondMoverName);
            }
        }
}

// A draw and a resignation cannot be seen on the board: SGF keeps them in RE, with its date.
TEST(FormatRoundTrip, SgfKeepsAStatedResultAndTheDate) {
    for (Outcome outcome : {Outcome::Draw, Outcome::FirstMoverWins, Outcome::SecondMoverWins}) {
        MatchRecord game = Sample("h8 i9 j10", outcome);
        ImportResult back = ReadSgf(WriteSgf(game));
        ASSERT_TRUE(back.record) << back.error;
        EXPECT_EQ(back.record->outcome, outcome);
        EXPECT_EQ(back.record->unixTime, 1798070400);  // the date's midnight, UTC
    }
}

// Known answers: the same crossings in each format's own coordinates.
TEST(FormatRoundTrip, CornersLandWhereOtherProgramsDrawThem) {
    MatchRecord game;
    game.moves = {{0, 0}, {14, 0}, {0, 14}, {14, 14}, {7, 7}, {7, 8}};
    EXPECT_EQ(WriteMoveText(game), "a1 o1 a15 o15 h8 h9");
    // Piskvork counts from 1 at the top-left corner.
    EXPECT_EQ(WritePsq(game),
              "Piskvorky 15x15, 11:11, 0\r\n1,15,0\r\n15,15,0\r\n1,1,0\r\n15,1,0\r\n8,8,0\r\n8,7,0\r\n");
    // SGF's "aa" is the top-left point.
    std::string sgf = WriteSgf(game);
    EXPECT_NE(sgf.find(";B[ao];W[oo];B[aa];W[oa];B[hh];W[hg]"), std::string::npos) << sgf;
    EXPECT_EQ(sgf.rfind("(;FF[4]GM[4]SZ[15]", 0), 0u) << sgf;
}

TEST(FormatRoundTrip, SgfWritesTheGameInformation) {
    std::string sgf = WriteSgf(Sample("h8 i8 h9 i9 h10 i10 h11 i11 h12", Outcome::FirstMoverWins));
    for (const char* property :
         {"PB[Ann [the \\\\ first\\]]", "PW[Bo\xC3\xABl]", "RE[B+]", "DT[2026-12-24]", "AP["})
        EXPECT_NE(sgf.find(property), std::string::npos) << property << " in " << sgf;
    EXPECT_NE(WriteSgf(Sample("h8", Outcome::Draw)).find("RE[0]"), std::string::npos);
    EXPECT_EQ(WriteSgf(Sample("h8", Outcome::Unfinished)).find("RE["), std::string::npos);
}

// A name that would read back as a move line stays out of the .psq.
TEST(FormatRoundTrip, PsqLeavesOutNamesThatLookLikeMoves) {
    MatchRecord game = Sample("h8 i9", Outcome::Unfinished);
    game.firstMoverName = "8,8";
    ImportResult back = ReadPsq(WritePsq(game));
    ASSERT_TRUE(back.record) << back.error;
    EXPECT_EQ(back.error, "");
    EXPECT_EQ(back.record->moves, game.moves);
    EXPECT_EQ(back.record->firstMoverName, "");
}

}  // namespace
