// pbrain-gomoku: the Gomocup protocol on stdin/stdout, or `pbrain-gomoku bench [depth]`.

#include <iostream>
#include <string>

#include "engine/bench/Bench.h"
#include "engine/brain/Brain.h"

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "bench") {
        // atoi gives 0 for text that is not a number, and the next line turns 0 or less into the
        // default depth.
        int depth = argc >= 3 ? std::atoi(argv[2]) : gomoku::BENCH_DEFAULT_DEPTH;
        return gomoku::RunBench(std::cout, depth > 0 ? depth : gomoku::BENCH_DEFAULT_DEPTH);
    }
    std::ios::sync_with_stdio(false);
    gomoku::Brain brain(std::cout);
    std::string line;
    // Ends on END or when the input closes.
    while (std::getline(std::cin, line))
        if (!brain.HandleLine(line)) break;
    return 0;
}
