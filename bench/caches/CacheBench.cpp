// Look-ups in a full avatar cache (100 profile pictures of 200 x 200 pixels, as the graph
// host serves them) and the evicting add of a 101st. Prints the median and the slowest
// 1 % of each operation.
//
//   build/release/bin/cache_bench [rounds]
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "data/CacheUtils.h"
#include "platform/services/Application.h"

namespace {

// A picture with some detail, so that its JPEG is as large as a real face's (about 15 KB).
platform::Texture2D Portrait(unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> px(200 * 200 * 4);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            std::uint8_t* p = &px[(y * 200 + x) * 4];
            p[0] = static_cast<std::uint8_t>(x + (random() & 31));
            p[1] = static_cast<std::uint8_t>(y + (random() & 31));
            p[2] = static_cast<std::uint8_t>((x ^ y) + (random() & 31));
            p[3] = 255;
        }
    return platform::Texture2D(200, 200, px);
}

void Measure(const char* name, int rounds, const std::function<void()>& run) {
    std::vector<double> micros;
    for (int i = 0; i < rounds; ++i) {
        auto start = std::chrono::steady_clock::now();
        run();
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(micros.begin(), micros.end());
    std::printf("%-48s median %8.1f us   p99 %8.1f us   (%d rounds)\n", name, micros[micros.size() / 2],
                micros[std::min(micros.size() - 1, micros.size() * 99 / 100)], rounds);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 500;
    std::string pattern = (std::filesystem::temp_directory_path() / "cache-bench-XXXXXX").string();
    const std::string folder = mkdtemp(pattern.data());
    platform::Application::SetPersistentDataPath(folder);

    for (int i = 0; i < CacheUtils::MAX_AVATAR; ++i) CacheUtils::AddFbAvatar(100000 + i, Portrait(i));
    std::printf("avatar file: %d records, %ju bytes\n", CacheUtils::CountAvatar(),
                static_cast<std::uintmax_t>(std::filesystem::file_size(CacheUtils::IMAGE_CACHE())));

    Measure("ReadFBAvatar, first record", rounds, [] { CacheUtils::ReadFBAvatar(100000); });
    Measure("ReadFBAvatar, last record (target < 2 ms)", rounds, [] { CacheUtils::ReadFBAvatar(100099); });
    Measure("ReadFBAvatar, absent id (full scan)", rounds, [] { CacheUtils::ReadFBAvatar(42); });
    Measure("Contain, absent id", rounds, [] { CacheUtils::Contain(42); });
    Measure("CountAvatar", rounds, [] { CacheUtils::CountAvatar(); });
    const platform::Texture2D extra = Portrait(999);
    std::int64_t nextId = 200000;
    Measure("AddFbAvatar on a full cache (evicts, rewrites)", std::max(10, rounds / 10),
            [&] { CacheUtils::AddFbAvatar(nextId++, extra); });

    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
