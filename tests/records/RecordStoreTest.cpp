// The record list in a temporary data folder: every field survives, the newest comes first,
// the cap drops the oldest, and damaged or half-written files never cost another record.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/services/Application.h"
#include "platform/services/AtomicFile.h"
#include "records/RecordJson.h"
#include "records/RecordStore.h"
#include "tests/records/RecordsTestSupport.h"

using namespace records;
namespace fs = std::filesystem;

namespace {

class RecordStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Application::SetPersistentDataPath(data.path);
        previousSink = platform::Debug::SetSink([this](std::string_view level, std::string_view line) {
            if (std::string(line).starts_with("records:")) logged.emplace_back(line);
        });
    }
    void TearDown() override {
        platform::Debug::SetSink(previousSink);
        platform::Application::SetPersistentDataPath("");
    }

    static MatchRecord Game(const std::string& moves) {
        MatchRecord r;
        r.mode = Mode::SinglePlayer;
        r.firstMoverName = "Player";
        r.secondMoverName = "Computer";
        r.level = 7;
        r.moves = records_test::Moves(moves);
        return r;
    }
    std::string File(const std::string& name) const { return RecordStore::Folder() + "/" + name; }
    static void Put(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    size_t LoggedAbout(const std::string& name) const {
        return std::count_if(logged.begin(), logged.end(),
                             [&](const std::string& l) { return l.find(name) != std::string::npos; });
    }

    records_test::TempFolder data;
    platform::Debug::Sink previousSink;
    std::vector<std::string> logged;
};

TEST_F(RecordStoreTest, EveryFieldAndTheReviewSurvive) {
    EXPECT_EQ(RecordStore::Folder(), data.path + "/records");
    MatchRecord game = Game("h8 i9 j10 a1");
    game.unixTime = 1798105200;
    game.mode = Mode::Online;
    game.playerMovedFirst = false;
    game.outcome = Outcome::SecondMoverWins;
    game.hintsUsed = 2;
    game.secondMoverName = "\xE5\x90\x8D\xE5\x89\x8D \"quoted\"";
    for (size_t i = 0; i < game.moves.size(); ++i)
        game.review.push_back(
            {0.25f * float(i), MoveMark(i + 1), {int(i), 3}, {{int(i), 3}, {14, 14}}, int(i)});
    game.review[0].best = {};  // the engine gave no move
    game.review[0].line.clear();

    std::string id = RecordStore::Add(game);
    ASSERT_FALSE(id.empty());
    EXPECT_TRUE(fs::exists(File(id + ".json")));
    std::vector<MatchRecord> list = RecordStore::List();
    ASSERT_EQ(list.size(), 1u);
    game.id = id;
    EXPECT_EQ(RecordToJson(list[0]), RecordToJson(game));
    const MatchRecord& back = list[0];
    EXPECT_EQ(back.mode, Mode::Online);
    EXPECT_FALSE(back.playerMovedFirst);
    EXPECT_EQ(back.level, 7);
    EXPECT_EQ(back.hintsUsed, 2);
    EXPECT_EQ(back.secondMoverName, game.secondMoverName);
    ASSERT_EQ(back.review.size(), 4u);
    EXPECT_EQ(back.review[3].mark, MoveMark::Mistake);
    EXPECT_FLOAT_EQ(back.review[2].firstMoverWinChance, 0.5f);
    EXPECT_EQ(back.review[3].line, (std::vector<Move>{{3, 3}, {14, 14}}));
    EXPECT_EQ(back.review[0].best, Move{});
    EXPECT_EQ(back.review[3].missedWinIn, 3);
}

TEST_F(RecordStoreTest, NewestFirstUpdateAndRemove) {
    std::vector<std::string> ids;
    for (const char* moves : {"h8", "h8 i9", "h8 i9 j10"}) ids.push_back(RecordStore::Add(Game(moves)));
    MatchRecord withId = Game("a1");
    withId.id = "../../escape";  // not an id: a fresh one is given
    ids.push_back(RecordStore::Add(withId));
    for (const std::string& id : ids) EXPECT_EQ(id.size(), std::string("20261224-101530-123").size()) << id;

    std::vector<MatchRecord> list = RecordStore::List();
    ASSERT_EQ(list.size(), 4u);
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].id, ids[ids.size() - 1 - i]);
    EXPECT_GT(list[0].unixTime, 0);  // stamped when stored

    MatchRecord analysed = list[1];
    analysed.review.assign(analysed.moves.size(), MoveReview{0.9f, MoveMark::Best, {7, 7}, {{7, 7}}, 0});
    EXPECT_TRUE(RecordStore::Update(analysed));
    EXPECT_EQ(RecordStore::List()[1].review.size(), 3u);

    EXPECT_TRUE(RecordStore::Remove(ids[0]));
    EXPECT_FALSE(RecordStore::Remove(ids[0]));
    EXPECT_FALSE(RecordStore::Remove("../records"));
    MatchRecord gone = Game("h8");
    gone.id = ids[0];
    EXPECT_FALSE(RecordStore::Update(gone));  // Update never brings a removed record back
    EXPECT_EQ(RecordStore::List().size(), 3u);
}

// What would not read back is refused, so it cannot turn up later as a damaged file.
TEST_F(RecordStoreTest, ARecordThatWouldNotReadBackIsRefused) {
    MatchRecord offBoard = Game("h8");
    offBoard.moves.push_back({15, 3});
    MatchRecord shortReview = Game("h8 i9");
    shortReview.review.resize(1);
    MatchRecord twice = Game("h8");
    twice.moves.push_back(twice.moves[0]);
    for (const MatchRecord& bad : {offBoard, shortReview, twice}) EXPECT_EQ(RecordStore::Add(bad), "");
    EXPECT_TRUE(RecordStore::List().empty());
    EXPECT_EQ(logged.size(), 3u);
}

TEST_F(RecordStoreTest, TheCapDropsTheOldestAndNeverADamagedFile) {
    std::string first = RecordStore::Add(Game("h8"));
    ASSERT_FALSE(first.empty());
    // A damaged file older than everything else.
    Put(File("20000101-000000-000.json"), "{\"format\":\"gomoku-match-record\",\"ver");
    std::vector<std::string> ids{first};
    for (size_t i = 1; i < RecordStore::MAX_RECORDS + 3; ++i) ids.push_back(RecordStore::Add(Game("h8 i9")));

    std::vector<MatchRecord> list = RecordStore::List();
    ASSERT_EQ(list.size(), RecordStore::MAX_RECORDS);
    EXPECT_EQ(list.front().id, ids.back());
    EXPECT_EQ(list.back().id, ids[3]);  // the three oldest went
    for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(fs::exists(File(ids[i] + ".json"))) << ids[i];
    EXPECT_TRUE(fs::exists(File("20000101-000000-000.json")));
}

TEST_F(RecordStoreTest, UnusableFilesAreSkippedWithOneLogLineAndKept) {
    std::string good = RecordStore::Add(Game("h8 i9"));
    MatchRecord sample = Game("h8");
    sample.id = "20000101-000000-001";
    std::string json = RecordToJson(sample);

    std::map<std::string, std::string> bad = {
        {"20000101-000000-002.json", json.substr(0, json.size() / 2)},  // cut off
        {"20000101-000000-003.json", "\x89PNG\r\n"},                    // not JSON
        {"20000101-000000-004.json", "{\"name\": \"settings\"}"},       // foreign JSON
        {"20000101-000000-005.json", json},                             // another record's id
        {"20000101-000000-006.json", std::string(2 << 20, ' ')},        // oversized
        {"20000101-000000-007.json",
         std::string(json).replace(json.find("\"h8\""), 4, "\"h16\"")},  // off the board
        {"notes.txt", "hello"},
        {"29991231-235959-999.json", "not a record from the future"},
    };
    for (const auto& [name, bytes] : bad) Put(File(name), bytes);

    std::vector<MatchRecord> list = RecordStore::List();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, good);
    for (const auto& [name, bytes] : bad) {
        EXPECT_EQ(LoggedAbout(name), 1u) << name;
        EXPECT_TRUE(fs::exists(File(name))) << name;
    }
    // Adding goes on as before and still leaves them alone.
    std::string added = RecordStore::Add(Game("a1"));
    EXPECT_LT(added, "2999") << "an unreadable file must not set the time of new ids";
    EXPECT_GT(added, good);
    EXPECT_EQ(RecordStore::List().size(), 2u);
    for (const auto& [name, bytes] : bad) EXPECT_TRUE(fs::exists(File(name))) << name;
}

// A kill during a write leaves the temporary file half written (the atomic write) or, for a
// file written in place by hand or by an older tool, the record itself cut off.
TEST_F(RecordStoreTest, AKillDuringAWriteLeavesTheListIntact) {
    std::string kept = RecordStore::Add(Game("h8 i9 j10"));
    std::string cut = RecordStore::Add(Game("a1 b2"));
    std::string json = *platform::ReadWholeFile(File(kept + ".json"));

    Put(File(kept + ".json.tmp"), json.substr(0, 20));  // an update killed before its rename
    Put(File(cut + ".json"), json.substr(0, json.size() - 7));
    std::vector<MatchRecord> list = RecordStore::List();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, kept);
    EXPECT_EQ(list[0].moves.size(), 3u);
    EXPECT_EQ(LoggedAbout(kept), 0u);  // the leftover temporary file is no news
    EXPECT_EQ(LoggedAbout(cut), 1u);

    // The next update of that record goes through the leftover.
    list[0].hintsUsed = 1;
    EXPECT_TRUE(RecordStore::Update(list[0]));
    EXPECT_EQ(RecordStore::List()[0].hintsUsed, 1);
    EXPECT_FALSE(fs::exists(File(kept + ".json.tmp")));
}

}  // namespace
