// The record list at its cap (200 matches, each with a full review) listed as
// the records page does, and a long match imported from .psq and SGF files. Prints the
// median and the slowest of each. Targets: List under 100 ms, a .psq import under 10 ms.
//
//   build/release/bin/records_bench [rounds]
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "board/FiveInRow.h"
#include "platform/services/Application.h"
#include "records/RecordFormats.h"
#include "records/RecordStore.h"

using namespace records;

namespace {

// A match with no five: distinct crossings in a shuffled order, skipping any that would end it.
std::vector<Move> LongMatch(unsigned seed, int length) {
    std::mt19937 random(seed);
    std::vector<Move> all;
    for (int y = 0; y < BOARD_SIZE; ++y)
        for (int x = 0; x < BOARD_SIZE; ++x) all.push_back({x, y});
    std::shuffle(all.begin(), all.end(), random);
    five_in_row::Grid grid{};
    std::vector<Move> moves;
    for (Move m : all) {
        if (int(moves.size()) == length) break;
        grid[m.y][m.x] = static_cast<std::uint8_t>(1 + moves.size() % 2);
        if (five_in_row::Through(grid, m.x, m.y)) {
            grid[m.y][m.x] = 0;
            continue;
        }
        moves.push_back(m);
    }
    return moves;
}

MatchRecord ReviewedMatch(unsigned seed, int length, int lineLength) {
    MatchRecord r;
    r.mode = Mode::SinglePlayer;
    r.firstMoverName = "Player";
    r.secondMoverName = "Computer (level 7)";
    r.level = 7;
    r.moves = LongMatch(seed, length);
    for (size_t i = 0; i < r.moves.size(); ++i) {
        MoveReview review{0.5f + 0.004f * float(i % 100), MoveMark(i % 6), r.moves[i], {}, 0};
        for (int j = 0; j < lineLength && i + j < r.moves.size(); ++j) review.line.push_back(r.moves[i + j]);
        r.review.push_back(review);
    }
    return r;
}

void Measure(const char* name, int rounds, const std::function<void()>& run) {
    std::vector<double> millis;
    for (int i = 0; i < rounds; ++i) {
        auto start = std::chrono::steady_clock::now();
        run();
        millis.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(millis.begin(), millis.end());
    std::printf("%-44s median %8.3f ms   max %8.3f ms   (%d rounds)\n", name, millis[millis.size() / 2],
                millis.back(), rounds);
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Fills a fresh data folder with a full list of matches of one length and lists it.
void ListBench(int rounds, int length, int lineLength) {
    std::string pattern = (std::filesystem::temp_directory_path() / "records-bench-XXXXXX").string();
    const std::string folder = mkdtemp(pattern.data());
    platform::Application::SetPersistentDataPath(folder);

    auto start = std::chrono::steady_clock::now();
    for (unsigned i = 0; i < RecordStore::MAX_RECORDS; ++i)
        RecordStore::Add(ReviewedMatch(i, length, lineLength));
    double fillMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(RecordStore::Folder()))
        bytes += entry.file_size();
    std::printf(
        "\nrecord list: %zu matches of %zu moves, reviewed with lines of %d, %ju bytes; "
        "filled in %.0f ms (%.2f ms per Add)\n",
        RecordStore::List().size(), ReviewedMatch(0, length, lineLength).moves.size(), lineLength, bytes,
        fillMs, fillMs / RecordStore::MAX_RECORDS);
    size_t listed = 0;
    Measure("RecordStore::List", rounds, [&] { listed += RecordStore::List().size(); });
    Measure("RecordStore::Add at the cap (evicts one)", std::min(rounds, 20),
            [&] { RecordStore::Add(ReviewedMatch(1000, length, lineLength)); });
    std::filesystem::remove_all(folder);
}

// A long match (no five in 200-odd moves) as .psq and SGF files.
void ImportBench(int rounds) {
    std::string pattern = (std::filesystem::temp_directory_path() / "records-bench-XXXXXX").string();
    const std::string folder = mkdtemp(pattern.data());
    MatchRecord longest;
    longest.moves = LongMatch(7, BOARD_SIZE * BOARD_SIZE);
    longest.firstMoverName = "pbrain-one.exe";
    longest.secondMoverName = "pbrain-two.exe";
    const std::string psq = folder + "/long.psq", sgf = folder + "/long.sgf";
    WriteFile(psq, WritePsq(longest));
    WriteFile(sgf, WriteSgf(longest));
    ImportResult check = ReadRecordFile(psq);
    std::printf("\nimport: %zu moves, .psq %ju bytes, .sgf %ju bytes; read back %zu moves%s%s\n",
                longest.moves.size(), std::filesystem::file_size(psq), std::filesystem::file_size(sgf),
                check.record ? check.record->moves.size() : 0,
                check.error.empty() ? "" : ", error: ", check.error.c_str());
    Measure("ReadRecordFile (.psq)", rounds, [&] { ReadRecordFile(psq); });
    Measure("ReadRecordFile (.sgf)", rounds, [&] { ReadRecordFile(sgf); });
    std::filesystem::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 50;
    ListBench(rounds, 80, 8);    // a usual match
    ListBench(rounds, 225, 16);  // the longest: no five until the board is nearly full
    ImportBench(rounds * 10);
    return 0;
}
