// The must-defend and continuous-four suites: the files load, bad lines are
// named, and level 10 solves a fast subset of each within a generous node
// budget (never a clock, so load does not change the result).

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "engine/bench/PositionSuite.h"

namespace gomoku {
namespace {

// Loads suite files from the data directory, sets up chosen positions one after another in a
// single engine and checks that the move it thinks of is among the listed answers. The
// parameterised test runs once for each Subset value. A second test writes malformed text to a
// temporary file and matches the loader's error message against it.
constexpr uint64_t SUBSET_NODES = 400'000;

struct Subset {
    const char* file;
    size_t minimumSize;
    std::vector<int> positions;  // 1-based, in file order: solved today well within the budget
};

class SuiteTest : public ::testing::TestWithParam<Subset> {};

TEST_P(SuiteTest, LevelTenSolvesTheFastSubset) {
    const Subset& s = GetParam();
    std::vector<SuitePosition> suite = LoadSuite(std::string(ENGINE_DATA) + "/" + s.file);
    ASSERT_GE(suite.size(), s.minimumSize);
    Engine engine(15, size_t(16) << 20);
    for (int index : s.positions) {
        // The check above promises only minimumSize entries, so an index such as 113 against a
        // minimum of 100 needs its own bound before suite[index - 1] is read.
        ASSERT_LE(size_t(index), suite.size());
        const SuitePosition& p = suite[index - 1];
        SCOPED_TRACE(std::string(s.file) + ":" + std::to_string(p.line));
        ASSERT_TRUE(SetUpSuitePosition(engine, p));
        SearchResult r = engine.Think(SuiteLimits(0, SUBSET_NODES));
        EXPECT_TRUE(IsSuiteAnswer(p, r.best)) << "played " << PosX(r.best) << "," << PosY(r.best);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Suites, SuiteTest,
    ::testing::Values(Subset{"must_defend.txt", 100, {1, 13, 24, 35, 46, 57, 71, 87, 101, 113, 125}},
                      Subset{"vcf.txt", 100, {14, 28, 42, 56, 70, 84, 98, 112, 126, 140}}),
    [](const ::testing::TestParamInfo<Subset>& info) {
        // A gtest name may not hold a dot, so the file name is cut at the first one:
        // must_defend.txt becomes must_defend.
        return std::string(info.param.file).substr(0, std::string(info.param.file).find('.'));
    });

TEST(SuiteFileTest, BadLinesAreNamed) {
    const struct {
        const char* name;
        const char* text;
        const char* message;
    } cases[] = {
        {"no bars", "7,7 8,8\n", ":1: expected MOVES | ANSWERS | BUDGET"},
        {"no answers", "# a comment\n7,7 8,8 |  | proof\n", ":2: no answers"},
        {"off the board", "7,7 15,3 | 1,1 | proof\n", ":1: bad crossing '15,3'"},
        {"not a crossing", "7,7 8;8 | 1,1 | proof\n", ":1: bad crossing '8;8'"},
        {"a crossing twice", "7,7 8,8 7,7 | 1,1 | proof\n", ":1: a move is taken twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = ::testing::TempDir() + "suite_test.txt";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before LoadSuite opens it.
        std::ofstream(path) << c.text;
        try {
            LoadSuite(path);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            // Searched for inside what(), so the machine's temporary path need not be known. The
            // case with a comment line expects ":2:", as comments count as lines.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        std::remove(path.c_str());
    }
    EXPECT_THROW(LoadSuite(::testing::TempDir() + "no_such_suite.txt"), std::runtime_error);
}

}  // namespace
}  // namespace gomoku
