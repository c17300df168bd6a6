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

}  // namespace
}  // namespace gomoku
