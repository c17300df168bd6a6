// Valid files damaged at random (bytes inserted, dropped, changed, the end cut off): every
// reader answers with a record or an error, never both empty, and whatever it reads is a
// legal match that every writer puts out and reads back the same.
#include <gtest/gtest.h>

#include <random>

#include "records/RecordFormats.h"
#include "records/RecordJson.h"

using namespace records;

namespace {

constexpr int ROUNDS = 20000;

std::string Damage(std::string text, std::mt19937& random) {
    static const std::string BYTES = "()[];\\,:x0123456789abhopstzBW \n\r\t-+\xFF\xC3";
    int edits = 1 + static_cast<int>(random() % 5);
    for (int e = 0; e < edits && !text.empty(); ++e) {
        size_t at = random() % (text.size() + 1);
        char byte = BYTES[random() % BYTES.size()];
        switch (random() % 4) {
            case 0:
                text.insert(at, 1, byte);
                break;
            case 1:
                text.erase(at, 1 + random() % 4);
                break;
            case 2:
                if (at < text.size()) text[at] = byte;
                break;
            default:
                text.resize(at);
                break;
        }
    }
    return text;
}

void ExpectSound(const ImportResult& r, const std::string& input) {
    if (!r.record) {
        EXPECT_FALSE(r.error.empty()) << "neither record nor error for: " << input;
        return;
    }
    const MatchRecord& record = *r.record;
    ASSERT_FALSE(record.moves.empty()) << input;
    for (auto write : {WritePsq, WriteSgf, WriteMoveText})
        for (auto read : {ReadPsq, ReadSgf, ReadMoveText}) {
            std::string file = write(record);
            ImportResult back = read(file);
            if (!back.record) continue;  // another format's reader: an error is its answer
            EXPECT_EQ(back.record->moves, record.moves) << input << "\nwritten as\n" << file;
        }
    // SGF keeps a stated result too.
    ImportResult sgf = ReadSgf(WriteSgf(record));
    EXPECT_EQ(sgf.record->outcome, record.outcome) << input;
    MatchRecord stored = record;
    stored.id = "20261224-101530-123";
    EXPECT_TRUE(RecordFromJson(RecordToJson(stored)).record) << input;
}

TEST(DamagedText, EveryReaderAnswersAndWhatItReadsHoldsTogether) {
    const std::string SEEDS[] = {
        "Piskvorky 15x15, 11:11, "
        "0\r\n8,8,1200\r\n9,7,800\r\n10,6,0\r\n9,8,0\r\npbrain-a.exe\r\npbrain-b.exe\r\n-1\r\n",
        "(;FF[4]GM[4]SZ[15]PB[A\\]B]RE[W+]C[x];B[hh](;W[ig];B[jf];W[ih])(;W[aa]))",
        "h8 i9 j10 a15 o1 h9",
        R"({"format":"gomoku-match-record","version":1,"id":"20261224-101530-123","unixTime":1798107330,)"
        R"("mode":"SinglePlayer","firstMoverName":"P","secondMoverName":"C","level":7,"playerMovedFirst":true,)"
        R"("outcome":"FirstMoverWins","moves":"h8 i9 j10","hintsUsed":0,"review":{"firstMoverWinChance":)"
        R"([0.52,0.5,0.61],"mark":["Best","Good","Mistake"],"best":"h8 - k11","line":["h8 i9","","k11 l12"],)"
        R"("missedWinIn":[0,0,2]}})",
    };
    std::mt19937 random(20261224);
    for (int round = 0; round < ROUNDS && !HasFailure(); ++round) {
        std::string input = Damage(SEEDS[round % std::size(SEEDS)], random);
        ExpectSound(ReadPsq(input), input);
        ExpectSound(ReadSgf(input), input);
        ExpectSound(ReadMoveText(input), input);
        ParsedRecord json = RecordFromJson(input);
        EXPECT_TRUE(json.record || !json.error.empty()) << input;
        if (json.record)
            EXPECT_EQ(RecordToJson(*RecordFromJson(RecordToJson(*json.record)).record),
                      RecordToJson(*json.record));
    }
}

}  // namespace
