// Checks the built kit in bin/assets against the manifest in assets/README.md:
// other parts of the game load these files by the names and sizes listed there.

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct ArtRow {
    int width = 0, height = 0;
    std::vector<int> insets;  // left, top, right, bottom; empty when not sliced
};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Manifest {
    std::map<std::string, ArtRow> art;
    std::set<std::string> sounds;
};

const Manifest& LoadManifest() {
    static const Manifest manifest = [] {
        Manifest m;
        std::istringstream lines(ReadText(fs::path(ASSETS_SOURCE_DIR) / "README.md"));
        const std::regex artRow(R"(^\| `([a-z0-9_]+)` \| (\d+)x(\d+) \|\s*([0-9,]*)\s*\|)");
        const std::regex soundRow(R"(^\| `([a-z0-9_]+)` \|\s*(\d*)\s*\| [0-9.]+ s \|)");
        std::string line;
        std::smatch match;
        while (std::getline(lines, line)) {
            if (std::regex_search(line, match, artRow)) {
                ArtRow row{std::stoi(match[2]), std::stoi(match[3]), {}};
                std::stringstream insets(match[4].str());
                for (std::string value; std::getline(insets, value, ',');)
                    row.insets.push_back(std::stoi(value));
                m.art[match[1]] = row;
            } else if (std::regex_search(line, match, soundRow)) {
                m.sounds.insert(match[1]);
            }
        }
        return m;
    }();
    return manifest;
}

fs::path BuiltArt(const std::string& name) {
    return fs::path(ASSETS_BUILT_DIR) / "art" / (name + ".png");
}

TEST(ArtManifest, ListsEverySourceAndEveryPieceIsBuiltAtItsSize) {
    const Manifest& manifest = LoadManifest();
    ASSERT_GT(manifest.art.size(), 90u) << "the manifest table could not be read";

    std::set<std::string> sources;
    for (const auto& entry : fs::directory_iterator(fs::path(ASSETS_SOURCE_DIR) / "art"))
        if (entry.path().extension() == ".svg") sources.insert(entry.path().stem().string());
    for (const std::string& name : sources)
        EXPECT_TRUE(manifest.art.count(name)) << name << ".svg is not in assets/README.md";

    for (const auto& [name, row] : manifest.art) {
        EXPECT_TRUE(sources.count(name)) << name << " is in the manifest but has no art/" << name << ".svg";
        int width = 0, height = 0, channels = 0;
        ASSERT_TRUE(stbi_info(BuiltArt(name).c_str(), &width, &height, &channels)) << BuiltArt(name);
        EXPECT_EQ(width, row.width) << name;
        EXPECT_EQ(height, row.height) << name;
        if (!row.insets.empty()) {
            ASSERT_EQ(row.insets.size(), 4u) << name;
            EXPECT_LT(row.insets[0] + row.insets[2], row.width)
                << name << ": the slices leave no middle to stretch";
            EXPECT_LT(row.insets[1] + row.insets[3], row.height)
                << name << ": the slices leave no middle to stretch";
        }
    }
}

class Picture {
public:
    explicit Picture(const fs::path& path) {
        pixels = stbi_load(path.c_str(), &width, &height, &channels, 3);
    }
    ~Picture() { stbi_image_free(pixels); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    bool Loaded() const { return pixels != nullptr; }
    int Width() const { return width; }
    double Luma(int x, int y) const {
        const unsigned char* p = pixels + 3 * (size_t(y) * width + x);
        return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
    }

private:
    unsigned char* pixels = nullptr;
    int width = 0, height = 0, channels = 0;
};

// Stones are placed at crossing i = (64 + 64 i) px of 1024, so each grid line must be
// centred on that coordinate: the pixels either side of it (63 and 64) are line, those
// 3 beyond them (60 and 67) are board, and the picture is mirror-symmetric across it.
TEST(BoardPictures, GridLinesAreCentredOnTheCrossings) {
    for (const char* name : {"board_0", "board_1"}) {
        Picture board(BuiltArt(name));
        ASSERT_TRUE(board.Loaded()) << name;
        ASSERT_EQ(board.Width(), 1024);
        for (int i = 0; i < 15; ++i) {
            int at = 64 + 64 * i;
            for (int cell = 0; cell < 14; ++cell) {
                int across = 96 + 64 * cell;  // the middle of a cell, away from other lines
                for (bool vertical : {true, false}) {
                    auto luma = [&](int along) {
                        return vertical ? board.Luma(along, across) : board.Luma(across, along);
                    };
                    double line = std::max(luma(at - 1), luma(at));
                    double beside = std::min(luma(at - 4), luma(at + 3));
                    EXPECT_LT(line + 60, beside) << name << (vertical ? " vertical" : " horizontal")
                                                 << " line " << i << " at cell " << cell;
                    for (int k = 0; k < 4; ++k)
                        EXPECT_NEAR(luma(at - 1 - k), luma(at + k), 24)
                            << name << (vertical ? " vertical" : " horizontal") << " line " << i
                            << " is not centred on px " << at;
                }
            }
        }
    }
}

struct Wav {
    int rate = 0, channels = 0, bits = 0;
    std::vector<int16_t> samples;
};

std::optional<Wav> ReadWav(const fs::path& path) {
    std::string bytes = ReadText(path);
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 8, "WAVEfmt ") != 0)
        return std::nullopt;
    auto u16 = [&](size_t at) { return unsigned(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8); };
    Wav wav;
    wav.channels = int(u16(22));
    wav.rate = int(u16(24) | u16(26) << 16);
    wav.bits = int(u16(34));
    size_t count = (bytes.size() - 44) / 2;
    for (size_t i = 0; i < count; ++i) wav.samples.push_back(int16_t(u16(44 + 2 * i)));
    return wav;
}

TEST(Sounds, EveryListedSoundIsBuiltAsShortMonoPcm) {
    const Manifest& manifest = LoadManifest();
    // The audio manager loads the effects in AudioListing order, and the music.
    for (const char* name : {"move", "hit", "select", "check", "lost", "win", "battle_start", "player_join",
                             "player_out", "new_message", "drop", "music_loop"})
        EXPECT_TRUE(manifest.sounds.count(name)) << name << " is missing from the sound table";
    for (const std::string& name : manifest.sounds) {
        EXPECT_TRUE(fs::exists(fs::path(ASSETS_SOURCE_DIR) / "sound" / (name + ".recipe"))) << name;
        auto wav = ReadWav(fs::path(ASSETS_BUILT_DIR) / "sound" / (name + ".wav"));
        ASSERT_TRUE(wav) << name;
        EXPECT_EQ(wav->rate, 44100) << name;
        EXPECT_EQ(wav->channels, 1) << name;
        EXPECT_EQ(wav->bits, 16) << name;
        double seconds = wav->samples.size() / 44100.0;
        if (name == "music_loop") {
            EXPECT_GE(seconds, 20) << name;
            EXPECT_LE(seconds, 40) << name;
            EXPECT_LT(wav->samples.size() * 2, 4u << 20) << name;
        } else {
            EXPECT_GT(seconds, 0.03) << name;
            EXPECT_LT(seconds, 5) << name;
        }
    }
}

// Going round from the last sample to the first must look like any other step nearby,
// or the loop clicks each time round.
TEST(Sounds, MusicLoopHasNoSeam) {
    auto wav = ReadWav(fs::path(ASSETS_BUILT_DIR) / "sound" / "music_loop.wav");
    ASSERT_TRUE(wav);
    const auto& s = wav->samples;
    constexpr size_t NEAR = 256;
    ASSERT_GT(s.size(), 2 * NEAR);
    int local = 0;
    // Only the end: the loop's first note starts at sample 0 and its attack steps are no guide.
    for (size_t i = 1; i < NEAR; ++i)
        local = std::max(local, std::abs(s[s.size() - i] - s[s.size() - i - 1]));
    int seam = std::abs(s.front() - s.back());
    EXPECT_LE(seam, 2 * local + 8) << "largest step near the seam: " << local;
}

}  // namespace
