// A Gomocup session replayed from a transcript: every answer must match,
// bad input gives an error line and the brain keeps going until END.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "engine/brain/Brain.h"

namespace gomoku {
namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(BrainTest, ReplaysTheTranscript) {
    std::ifstream file(ENGINE_FIXTURES "/brain_session.txt");
    ASSERT_TRUE(file) << "missing transcript";
    std::ostringstream out;
    Brain brain(out);
    bool running = true;
    std::vector<std::string> answers;
    size_t nextAnswer = 0;
    int lineNumber = 0;
    for (std::string line; std::getline(file, line);) {
        ++lineNumber;
        if (line.rfind("> ", 0) == 0) {
            ASSERT_EQ(nextAnswer, answers.size())
                << "unexpected answer before line " << lineNumber << ": " << answers[nextAnswer];
            if (!running) continue;  // after END nothing is read
            running = brain.HandleLine(line.substr(2));
            answers = Lines(out.str());
        } else if (line.rfind("< ", 0) == 0) {
            std::string expected = line.substr(2);
            ASSERT_LT(nextAnswer, answers.size()) << "no answer for line " << lineNumber << ": " << expected;
            const std::string& actual = answers[nextAnswer++];
            if (expected.rfind("~", 0) == 0)
                EXPECT_TRUE(std::regex_match(actual, std::regex(expected.substr(1))))
                    << "line " << lineNumber << ": " << actual;
            else
                EXPECT_EQ(actual, expected) << "line " << lineNumber;
        }
    }
    EXPECT_FALSE(running);
    EXPECT_EQ(nextAnswer, answers.size()) << "answers after the transcript ended";
}

// Whatever a manager sends, an answer stays a short line: a command of a megabyte is
// named by its first characters only.
TEST(BrainTest, AnswersEchoOnlyAShortPrefixOfLongInput) {
    const std::string huge(1 << 20, 'Q');
    const struct {
        const char* name;
        std::string line;
        const char* prefix;
    } cases[] = {
        {"unknown command", huge, "UNKNOWN command QQQ"},
        {"unknown command with arguments", "XYZZY " + huge, "UNKNOWN command XYZZY"},
        {"taken crossing padded with zeros", "TURN " + std::string(1 << 20, '0') + "7,7", "ERROR TURN 000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream out;
        Brain brain(out);
        ASSERT_TRUE(brain.HandleLine("START 15"));
        ASSERT_TRUE(brain.HandleLine("INFO timeout_turn 100"));
        ASSERT_TRUE(brain.HandleLine("BOARD"));
        ASSERT_TRUE(brain.HandleLine("7,7,2"));
        ASSERT_TRUE(brain.HandleLine("DONE"));
        out.str("");
        EXPECT_TRUE(brain.HandleLine(c.line));
        std::vector<std::string> answers = Lines(out.str());
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].rfind(c.prefix, 0), 0u) << answers[0].substr(0, 80);
        EXPECT_LE(answers[0].size(), 120u);
    }
}

// The INFO clock decides each move's budget: a turn of 0 is as fast as possible,
// and a match clock's time left bounds the turn.
TEST(BrainTest, InfoTimesSetTheMoveBudget) {
    const struct {
        const char* name;
        std::vector<std::string> info;
        int64_t soft, hard;
    } cases[] = {
        {"nothing told: five seconds a move", {}, 4446, 4940},
        {"turn 0", {"INFO timeout_turn 0"}, 1, 10},
        {"turn only", {"INFO timeout_turn 1000"}, 846, 940},
        {"match clock",
         {"INFO timeout_turn 1000", "INFO timeout_match 60000", "INFO time_left 2000"},
         64,
         256},
        {"match of 0 is no limit",
         {"INFO timeout_turn 1000", "INFO timeout_match 0", "INFO time_left 20"},
         846,
         940},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream out;
        Brain brain(out);
        ASSERT_TRUE(brain.HandleLine("START 15"));
        for (const std::string& line : c.info) ASSERT_TRUE(brain.HandleLine(line));
        EXPECT_EQ(brain.NextMoveBudget().softMs, c.soft);
        EXPECT_EQ(brain.NextMoveBudget().hardMs, c.hard);
        EXPECT_EQ(out.str(), "OK\n");
    }
    std::ostringstream out;
    Brain brain(out);
    brain.HandleLine("START 15");
    brain.HandleLine("INFO time_left -5");
    EXPECT_EQ(out.str().rfind("OK\nERROR INFO time_left", 0), 0u) << out.str();
}

// A BOARD line's field 3 marks a crossing (a winning line or a forbidden point in some
// managers): not a stone of ours or theirs, and never a crossing to answer on.
TEST(BrainTest, BoardFieldThreeIsNobodysStone) {
    const struct {
        const char* name;
        std::vector<std::string> board;
        const char* answer;  // a regex
    } cases[] = {
        // Read as our stone, the mark would give us four in a row to make five at 4,0.
        {"a mark does not make our four: block theirs",
         {"0,5,2", "0,0,1", "1,5,2", "1,0,1", "2,5,2", "2,0,1", "3,5,2", "3,0,3"},
         "4,5"},
        {"a mark alone: we move first, not on it", {"7,7,3"}, "(?!7,7$)([0-9]|1[0-4]),([0-9]|1[0-4])"},
        {"a mark on a stone is an error", {"7,7,1", "7,7,3"}, "ERROR .*"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream out;
        Brain brain(out);
        ASSERT_TRUE(brain.HandleLine("START 15"));
        ASSERT_TRUE(brain.HandleLine("INFO timeout_turn 200"));
        ASSERT_TRUE(brain.HandleLine("BOARD"));
        for (const std::string& line : c.board) ASSERT_TRUE(brain.HandleLine(line));
        ASSERT_TRUE(brain.HandleLine("DONE"));
        std::vector<std::string> answers = Lines(out.str());
        ASSERT_EQ(answers.size(), 2u) << out.str();
        EXPECT_TRUE(std::regex_match(answers[1], std::regex(c.answer))) << answers[1];
    }
}

}  // namespace
}  // namespace gomoku
