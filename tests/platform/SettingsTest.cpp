// The settings store: typed round trip, damaged files, and saves that survive a kill.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "HeadlessFixture.h"
#include "platform/services/AtomicFile.h"
#include "platform/services/Settings.h"

namespace {

using namespace platform;

class SettingsStore : public HeadlessTest {
protected:
    std::string FilePath() const { return dataDir + "/settings.json"; }
};

TEST_F(SettingsStore, ValuesKeepTheirTypeThroughSaveAndReload) {
    Settings::SetString("game_data", "eyJhIjoxfQ==");
    Settings::SetString("lang", "Tiếng Việt 日本語");
    Settings::SetInt("isFirst", 1);
    Settings::SetInt("big", -2147483647);
    Settings::SetFloat("volume", 0.35f);
    ASSERT_TRUE(Settings::Save());
    Settings::SetInt("unsaved", 7);
    Settings::Reload();

    EXPECT_EQ(Settings::GetString("game_data"), "eyJhIjoxfQ==");
    EXPECT_EQ(Settings::GetString("lang"), "Tiếng Việt 日本語");
    EXPECT_EQ(Settings::GetInt("isFirst"), 1);
    EXPECT_EQ(Settings::GetInt("big"), -2147483647);
    EXPECT_FLOAT_EQ(Settings::GetFloat("volume"), 0.35f);
    EXPECT_FALSE(Settings::HasKey("unsaved"));
    // A value read as another type gives the fallback.
    EXPECT_EQ(Settings::GetInt("volume", -1), -1);
    EXPECT_EQ(Settings::GetString("isFirst", "none"), "none");
    EXPECT_EQ(Settings::GetInt("missing", 42), 42);

    Settings::DeleteKey("lang");
    EXPECT_FALSE(Settings::HasKey("lang"));
    Settings::DeleteAll();
    EXPECT_FALSE(Settings::HasKey("isFirst"));
}

TEST_F(SettingsStore, DamagedFileIsLoggedOnceAndReadAsEmpty) {
    for (const char* damage : {"{\"lang\": \"en\", \"isFi", "\xff\xfe garbage", "[1, 2, 3]"}) {
        SCOPED_TRACE(damage);
        logLines.clear();
        { std::ofstream(FilePath(), std::ios::binary) << damage; }
        CaptureLog();
        Settings::Reload();
        EXPECT_FALSE(Settings::HasKey("lang"));
        EXPECT_EQ(Settings::GetInt("isFirst", 5), 5);
        EXPECT_EQ(logLines.size(), 1u);
        Settings::SetString("lang", "vi");
        EXPECT_TRUE(Settings::Save());
        Settings::Reload();
        EXPECT_EQ(Settings::GetString("lang"), "vi");
        EXPECT_EQ(logLines.size(), 1u);
        Settings::DeleteAll();
    }
}

TEST_F(SettingsStore, HandEditedValuesOfTheWrongShapeReadAsMissing) {
    { std::ofstream(FilePath()) << R"({"big": 99999999999, "list": [1], "lang": "en", "n": null})"; }
    Settings::Reload();
    EXPECT_EQ(Settings::GetInt("big", -1), -1);
    EXPECT_FALSE(Settings::HasKey("list"));
    EXPECT_FALSE(Settings::HasKey("n"));
    EXPECT_EQ(Settings::GetString("lang"), "en");
}

TEST_F(SettingsStore, FollowsTheDataFolder) {
    Settings::SetString("lang", "jp");
    ASSERT_TRUE(Settings::Save());
    std::string other = dataDir + "/other";
    Application::SetPersistentDataPath(other);
    EXPECT_FALSE(Settings::HasKey("lang"));
    Application::SetPersistentDataPath(dataDir);
    EXPECT_EQ(Settings::GetString("lang"), "jp");
}

// A child saves as fast as it can and is killed at a random moment, many times over. The
// file must always hold one complete state: the counter and a payload that matches it.
TEST_F(SettingsStore, KillDuringSaveLeavesAWholeState) {
    auto payloadFor = [](int n) {
        return std::string(32 * 1024, static_cast<char>('a' + n % 26)) + std::to_string(n);
    };
    Settings::SetInt("counter", 0);
    Settings::SetString("payload", payloadFor(0));
    ASSERT_TRUE(Settings::Save());

    int lastSeen = 0;
    const pid_t parent = getpid();
    for (int round = 0; round < 25; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Bounded, and gone with the parent, should the parent die first.
            for (int n = lastSeen + 1; n < lastSeen + 100000 && getppid() == parent; ++n) {
                Settings::SetInt("counter", n);
                Settings::SetString("payload", payloadFor(n));
                Settings::Save();
            }
            _exit(0);
        }
        // Once the child has saved something new, kill it a little later: somewhere inside
        // one of the saves that follow. Waiting for progress keeps a slow machine honest.
        auto counterOnDisk = [&] {
            auto json = nlohmann::json::parse(ReadWholeFile(FilePath()).value_or(""), nullptr, false);
            return json.is_object() && json["counter"].is_number() ? json["counter"].get<int>() : -1;
        };
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (counterOnDisk() <= lastSeen && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        std::this_thread::sleep_for(std::chrono::microseconds((round * 1731) % 3000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);

        auto text = ReadWholeFile(FilePath());
        ASSERT_TRUE(text.has_value());
        auto json = nlohmann::json::parse(*text, nullptr, false);
        ASSERT_TRUE(json.is_object()) << "round " << round << ": torn file";
        int counter = json["counter"].get<int>();
        EXPECT_GT(counter, lastSeen);
        EXPECT_EQ(json["payload"].get<std::string>(), payloadFor(counter));
        lastSeen = counter;
        Settings::Reload();
    }
    EXPECT_GT(lastSeen, 0) << "the child never completed a save";
}

}  // namespace
