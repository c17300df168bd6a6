// Hand-written files in the shapes other programs write: each reads cleanly as the expected
// moves, result and names, whatever the extension of the file that holds it.
#include <gtest/gtest.h>

#include <fstream>

#include "records/RecordFormats.h"
#include "tests/records/RecordsTestSupport.h"

using namespace records;

namespace {

struct Variant {
    const char* what;
    ImportResult (*read)(std::string_view);
    std::string text;
    const char* moves;  // as move text
    Outcome outcome = Outcome::Unfinished;
    const char* firstName = "";
    const char* secondName = "";
};

const std::string BLACK_FIVE_PSQ = "8,8\n9,8\n8,7\n9,7\n8,6\n9,6\n8,5\n9,5\n8,4\n";  // h8 i8 h9 ... h12

const Variant VARIANTS[] = {
    {"psq as Piskvork saves it", ReadPsq,
     "Piskvorky 15x15, 11:11, "
     "0\r\n8,8,1200\r\n9,7,800\r\n10,6,0\r\npbrain-embryo.exe\r\npbrain-yixin.exe\r\n-1\r\n",
     "h8 i9 j10", Outcome::Unfinished, "pbrain-embryo.exe", "pbrain-yixin.exe"},
    {"psq without times, with blank lines and spaces", ReadPsq,
     "  Piskvorky 15x15, 11:11, 0  \n\n 8, 8 \n9 ,7\n\n   10,6\n\n", "h8 i9 j10"},
    {"psq without a header", ReadPsq, "8,8,0\n9,7,0\n", "h8 i9"},
    {"psq with a bare size header", ReadPsq, "15x15, 7:7, 1\n8,8,0\n", "h8"},
    {"psq with lone CR line ends", ReadPsq, "Piskvorky 15x15, 11:11, 0\r8,8,0\r9,7,0\r-1\r", "h8 i9"},
    {"psq with a byte order mark", ReadPsq, "\xEF\xBB\xBFPiskvorky 15x15, 11:11, 0\n8,8,0\n", "h8"},
    {"psq whose moves end in a five", ReadPsq, "Piskvorky 15x15, 11:11, 0\n" + BLACK_FIVE_PSQ + "-1\n",
     "h8 i8 h9 i9 h10 i10 h11 i11 h12", Outcome::FirstMoverWins},

    {"sgf with whitespace everywhere", ReadSgf, "(\n ;FF [4] GM[4]\n SZ[15]\n ; B [hh]\n ;W[ig] ; B[jf] )\n",
     "h8 i9 j10"},
    {"sgf without FF and GM", ReadSgf, "(;SZ[15];B[hh];W[ig])", "h8 i9"},
    {"sgf without SZ", ReadSgf, "(;GM[4];B[hh])", "h8"},
    {"sgf with lowercase identifiers", ReadSgf, "(;ff[4]gm[4]sz[15];b[hh];w[ig])", "h8 i9"},
    {"sgf with FF[3] long identifiers", ReadSgf, "(;FF[3]GaMe[4]SiZe[15];Black[hh];White[ig])", "h8 i9"},
    {"sgf with a rectangular size", ReadSgf, "(;GM[4]SZ[15:15];B[hh])", "h8"},
    {"sgf with comments and escapes", ReadSgf,
     "(;GM[4]SZ[15]PB[A\\]B]PW[C\\\\D]C[a comment with \\] and ;B[aa\\] in it]\n;B[hh]C[good];W[ig]C[])",
     "h8 i9", Outcome::Unfinished, "A]B", "C\\D"},
    {"sgf variation tree", ReadSgf, "(;GM[4]SZ[15];B[hh](;W[ig];B[jf])(;W[aa];B[bb]))", "h8 i9 j10"},
    {"sgf forks at the root and deeper", ReadSgf, "(;GM[4]SZ[15](;B[hh];W[ig](;B[jf])(;B[oo]))(;B[aa]))",
     "h8 i9 j10"},
    {"sgf collection of two games", ReadSgf, "(;GM[4]SZ[15];B[hh])\n(;GM[4]SZ[19];B[aa])", "h8"},
    {"sgf resignation", ReadSgf, "(;GM[4]SZ[15]RE[W+R];B[hh];W[ig])", "h8 i9", Outcome::SecondMoverWins},
    {"sgf win on time", ReadSgf, "(;GM[4]SZ[15]RE[B+Time];B[hh];W[ig])", "h8 i9", Outcome::FirstMoverWins},
    {"sgf draw", ReadSgf, "(;GM[4]SZ[15]RE[Draw];B[hh];W[ig])", "h8 i9", Outcome::Draw},
    {"sgf unknown result", ReadSgf, "(;GM[4]SZ[15]RE[?];B[hh])", "h8"},
    // The board outranks RE: White made the five.
    {"sgf with a result the moves contradict", ReadSgf,
     "(;GM[4]SZ[15]RE[B+];B[hh];W[aa];B[hg];W[ba];B[hf];W[ca];B[oo];W[da];B[ob];W[ea])",
     "h8 a15 h9 b15 h10 c15 o1 d15 o14 e15", Outcome::SecondMoverWins},
    {"sgf ending in a pass", ReadSgf, "(;GM[4]SZ[15];B[hh];W[ig];B[])", "h8 i9"},
    {"sgf ending in a tt pass", ReadSgf, "(;GM[4]SZ[15];B[hh];W[tt])", "h8"},

    {"text", ReadMoveText, "h8 i9 j10", "h8 i9 j10"},
    {"text in capitals", ReadMoveText, "H8 I9 J10", "h8 i9 j10"},
    {"text with commas", ReadMoveText, "h8, i9, j10", "h8 i9 j10"},
    {"text run together", ReadMoveText, "h8i9j10a15", "h8 i9 j10 a15"},
    {"text over lines", ReadMoveText, "  h8\n i9\r\n j10 \n", "h8 i9 j10"},
};

void ExpectVariant(const Variant& v, const ImportResult& r) {
    ASSERT_TRUE(r.record) << r.error;
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(WriteMoveText(*r.record), v.moves);
    EXPECT_EQ(r.record->outcome, v.outcome);
    EXPECT_EQ(r.record->firstMoverName, v.firstName);
    EXPECT_EQ(r.record->secondMoverName, v.secondName);
}

TEST(FormatVariants, EachReaderTakesTheCommonVariants) {
    for (const Variant& v : VARIANTS) {
        SCOPED_TRACE(v.what);
        ExpectVariant(v, v.read(v.text));
    }
}

// The file's content picks the reader: no extension and a wrong one change nothing.
TEST(FormatVariants, ReadRecordFileKnowsTheFormatByContent) {
    records_test::TempFolder folder;
    for (const char* name : {"game", "game.sgf", "game.psq", "game.txt"})
        for (const Variant& v : VARIANTS) {
            SCOPED_TRACE(std::string(v.what) + " as " + name);
            std::string path = folder.File(name);
            std::ofstream(path, std::ios::binary | std::ios::trunc) << v.text;
            ExpectVariant(v, ReadRecordFile(path));
        }
}

}  // namespace
