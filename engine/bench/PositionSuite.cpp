#include "engine/bench/PositionSuite.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/search/Level.h"
#include "engine/search/TimeManager.h"

namespace gomoku {
namespace {

std::vector<std::pair<int, int>> ParseCrossings(const std::string& text, const std::string& where) {
    std::vector<std::pair<int, int>> out;
    std::istringstream in(text);
    for (std::string item; in >> item;) {
        int x = 0, y = 0;
        char comma = 0, extra = 0;
        std::istringstream cell(item);
        if (!(cell >> x >> comma >> y) || comma != ',' || (cell >> extra) || x < 0 || y < 0 || x >= 15 ||
            y >= 15)
            throw std::runtime_error(where + ": bad crossing '" + item + "'");
        out.push_back({x, y});
    }
    return out;
}

std::string FormatCrossings(const std::vector<std::pair<int, int>>& cells) {
    std::string out;
    for (const auto& [x, y] : cells) {
        if (!out.empty()) out += ' ';
        out += std::to_string(x) + "," + std::to_string(y);
    }
    return out;
}

}  // namespace

std::vector<SuitePosition> LoadSuite(const std::string& path) {
    std::ifstream file(path);
    if (!file) throw std::runtime_error(path + ": cannot open");
    std::vector<SuitePosition> suite;
    int number = 0;
    for (std::string line; std::getline(file, line);) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        std::string where = path + ":" + std::to_string(number);
        size_t bar1 = line.find('|');
        size_t bar2 = bar1 == std::string::npos ? bar1 : line.find('|', bar1 + 1);
        if (bar2 == std::string::npos)
            throw std::runtime_error(where + ": expected MOVES | ANSWERS | BUDGET");
        SuitePosition p;
        p.moves = ParseCrossings(line.substr(0, bar1), where);
        p.answers = ParseCrossings(line.substr(bar1 + 1, bar2 - bar1 - 1), where);
        p.budget = line.substr(bar2 + 1);
        p.budget.erase(0, std::min(p.budget.find_first_not_of(' '), p.budget.size()));
        p.line = number;
        if (p.answers.empty()) throw std::runtime_error(where + ": no answers");
        Engine check(15, 1 << 16);
        if (!SetUpSuitePosition(check, p)) throw std::runtime_error(where + ": a move is taken twice");
        suite.push_back(std::move(p));
    }
    return suite;
}

std::string FormatSuiteLine(const SuitePosition& p) {
    return FormatCrossings(p.moves) + " | " + FormatCrossings(p.answers) + " | " + p.budget;
}

bool SetUpSuitePosition(Engine& engine, const SuitePosition& p) {
    engine.NewGame(15);
    for (const auto& [x, y] : p.moves)
        if (!engine.Play(x, y)) return false;
    return true;
}

bool IsSuiteAnswer(const SuitePosition& p, Pos move) {
    return std::find(p.answers.begin(), p.answers.end(), std::pair{PosX(move), PosY(move)}) !=
           p.answers.end();
}

SearchLimits SuiteLimits(int64_t timeMs, uint64_t maxNodes, int threads) {
    SearchLimits limits = LimitsForLevel(MAX_LEVEL, 0);
    // As level 10 plays a move of that time: the time manager's soft and hard limits.
    TimeBudget budget = BudgetForLimit(timeMs);
    limits.timeMs = budget.hardMs;
    limits.softTimeMs = budget.softMs;
    limits.maxNodes = maxNodes;
    limits.threads = threads;
    return limits;
}

}  // namespace gomoku
