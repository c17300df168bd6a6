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

}  // namespace
}  // namespace gomoku
