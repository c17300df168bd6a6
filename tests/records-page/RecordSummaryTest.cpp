// The words of a record list row, with a look-up that shows which key and arguments were asked.
#include <gtest/gtest.h>

#include "shell/RecordSummary.h"

namespace {

using records::Mode;
using records::Outcome;

std::string Echo(const std::string& key) {
    return "[" + key + "]";
}

records::MatchRecord Record(Mode mode, Outcome outcome, bool playerFirst) {
    records::MatchRecord r;
    r.mode = mode;
    r.outcome = outcome;
    r.playerMovedFirst = playerFirst;
    r.firstMoverName = playerFirst ? "Me" : "Rival";
    r.secondMoverName = playerFirst ? "Rival" : "Me";
    r.moves = {{7, 7}, {8, 8}, {9, 9}};
    r.unixTime = 1'700'000'000;
    return r;
}

TEST(RecordSummary, ResultOpponentAndDetailsByModeAndSide) {
    struct Case {
        Mode mode;
        Outcome outcome;
        bool playerFirst;
        const char* result;
        const char* opponent;
        bool won, lost;
    } cases[] = {
        {Mode::SinglePlayer, Outcome::FirstMoverWins, true, "[records_result_won]", "Rival", true, false},
        {Mode::SinglePlayer, Outcome::FirstMoverWins, false, "[records_result_lost]", "Rival", false, true},
        {Mode::Online, Outcome::SecondMoverWins, false, "[records_result_won]", "Rival", true, false},
        {Mode::Online, Outcome::Draw, true, "[records_result_draw]", "Rival", false, false},
        {Mode::TwoPlayer, Outcome::SecondMoverWins, true, "[records_result_lost]",
         "[records_versus|Me|Rival]", false, true},
        // Imports have no local player: the result goes by colour.
        {Mode::Imported, Outcome::FirstMoverWins, true, "[records_result_black]", "[records_versus|Me|Rival]",
         false, false},
        {Mode::Imported, Outcome::SecondMoverWins, true, "[records_result_white]",
         "[records_versus|Me|Rival]", false, false},
        {Mode::Imported, Outcome::Unfinished, true, "[records_result_unfinished]",
         "[records_versus|Me|Rival]", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result + std::string(" ") + c.opponent);
        RecordSummary s = RecordSummary::Of(Record(c.mode, c.outcome, c.playerFirst), Echo);
        EXPECT_EQ(s.result, c.result);
        EXPECT_EQ(s.opponent, c.opponent);
        EXPECT_EQ(s.localWon, c.won);
        EXPECT_EQ(s.localLost, c.lost);
        EXPECT_NE(s.details.find("[records_moves|3]"), std::string::npos) << s.details;
        EXPECT_FALSE(s.analysed);
    }
}

TEST(RecordSummary, LevelAnalysedSignAndAwkwardNames) {
    records::MatchRecord r = Record(Mode::SinglePlayer, Outcome::FirstMoverWins, true);
    r.level = 6;
    r.review.resize(r.moves.size());
    RecordSummary s = RecordSummary::Of(r, Echo);
    EXPECT_EQ(s.details, "[records_mode_single_level|6] · [records_moves|3]");
    EXPECT_TRUE(s.analysed);
    EXPECT_EQ(s.analysedText, "[records_analysed]");
    EXPECT_EQ(s.date, RecordSummary::FormatDate(r.unixTime));
    EXPECT_EQ(s.date.size(), 16u) << s.date;  // "YYYY-MM-DD hh:mm"

    // A '|' in a name cannot split the look-up's arguments; a missing name shows as "?".
    r.mode = Mode::TwoPlayer;
    r.firstMoverName = "a|b";
    r.secondMoverName = "";
    EXPECT_EQ(RecordSummary::Of(r, Echo).opponent, "[records_versus|a/b|?]");
}

}  // namespace
