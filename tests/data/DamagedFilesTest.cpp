// Damaged and unreadable files, one table: the settings file, the language files and the
// numbers of a saved match. Each case breaks a file, starts a run, and expects the named
// fall-back and exactly one log line saying what happened.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "data/GameData.h"
#include "data/LanguageManager.h"
#include "data/LanguageType.h"
#include "platform/services/Application.h"
#include "platform/services/AtomicFile.h"
#include "tests/shell/ShellFixture.h"

namespace {

namespace fs = std::filesystem;
using platform::Settings;

class DamagedFilesTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        assets = dataDir + "-assets";
        platform::Resources::SetAssetRoot(assets);
    }
    void TearDown() override {
        platform::Resources::SetAssetRoot("");
        std::error_code ec;
        fs::permissions(SettingsPath(), fs::perms::owner_all, ec);
        fs::remove_all(assets, ec);
        ShellTest::TearDown();
    }

public:  // for the cases of the table
    const std::vector<std::string>& Logged() const { return logLines; }
    std::string SettingsPath() const { return dataDir + "/settings.json"; }
    static void Write(const std::string& path, const std::string& bytes) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // A fresh data folder and the two good language files, as after an install.
    void Reset() {
        std::error_code ec;
        fs::permissions(SettingsPath(), fs::perms::owner_all, ec);
        fs::remove_all(dataDir, ec);
        fs::create_directories(dataDir);
        fs::remove_all(assets, ec);
        Write(assets + "/lang/en.json", R"({"data": {"hello": "Hello", "greet": "Hi {0}"}})");
        Write(assets + "/lang/vi.json", R"({"data": {"hello": "Xin chào", "greet": "Chào {0}"}})");
    }
    // The settings file holding one game data record made of this JSON text.
    void StoreGameData(const std::string& json) {
        Write(SettingsPath(), "{\"game_data\": \"" + GameData::Base64Encode(json) + "\"}");
    }

    std::string assets;
};

struct DamagedCase {
    const char* name;
    std::function<void(DamagedFilesTest&)> damage;  // run before the app starts
    std::function<void(DamagedFilesTest&)> check;   // the fall-back, after the start
    const char* logged;                             // part of the one log line expected
    bool needsNonRoot = false;                      // root reads any file whatever its mode
};

// The file that could not be read is still there, unchanged, after a save was asked for.
void ExpectUnreadableSettingsLeftAlone(DamagedFilesTest&, const std::function<bool()>& unchanged) {
    EXPECT_FALSE(Settings::HasKey("lang"));
    EXPECT_EQ(GameData::GetData().savedGame, SavedGameData());
    Settings::SetString("lang", "vi");
    GameData::GetData().totalScore = 5;
    GameData::GetData().Save();
    EXPECT_FALSE(Settings::Save());
    EXPECT_EQ(Settings::GetString("lang"), "vi") << "the run goes on with its settings in memory";
    EXPECT_TRUE(unchanged());
}

// A whole default record whose saved match holds these packed moves.
std::string WithMoves(const std::string& moves) {
    std::string json = GameData().ToString();
    const std::string empty = "\"lastSaveGame\":[]";
    return json.replace(json.find(empty), empty.size(), "\"lastSaveGame\":" + moves);
}

// Lookups with and without an argument; called more than once, so a second load or a
// second log line would show.
void ExpectTexts(const std::string& hello, const std::string& greetAnn) {
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(LanguageManager::instance()->GetStringByKey("hello"), hello);
        EXPECT_EQ(LanguageManager::instance()->GetStringByKey("greet|Ann"), greetAnn);
    }
}

TEST_F(DamagedFilesTest, EachFallsBackAndLogsOnce) {
    const std::string kept = R"({"lang": "vi", "game_data": "e30="})";
    const DamagedCase cases[] = {
        // The settings file exists but cannot be read. A loop of links fails to open for
        // root too (ELOOP), as a mode-000 file does for an ordinary user (EACCES).
        {"settings file is a loop of links",
         [](DamagedFilesTest& t) { fs::create_symlink("settings.json", t.SettingsPath()); },
         [](DamagedFilesTest& t) {
             ExpectUnreadableSettingsLeftAlone(t, [&] {
                 return fs::is_symlink(t.SettingsPath()) &&
                        fs::read_symlink(t.SettingsPath()) == "settings.json";
             });
         },
         "cannot be read"},
        {"settings file is a folder",  // opens, and every read fails (EISDIR)
         [](DamagedFilesTest& t) { fs::create_directories(t.SettingsPath() + "/inside"); },
         [](DamagedFilesTest& t) {
             ExpectUnreadableSettingsLeftAlone(
                 t, [&] { return fs::is_directory(t.SettingsPath() + "/inside"); });
         },
         "cannot be read"},
        {"settings file of mode 000",
         [kept](DamagedFilesTest& t) {
             Write(t.SettingsPath(), kept);
             fs::permissions(t.SettingsPath(), fs::perms::none);
         },
         [kept](DamagedFilesTest& t) {
             ExpectUnreadableSettingsLeftAlone(t, [&] {
                 fs::permissions(t.SettingsPath(), fs::perms::owner_read);
                 return platform::ReadWholeFile(t.SettingsPath()) == kept;
             });
         },
         "cannot be read", true},
        // Language files: another language falls back to English, English to the keys
        // themselves, so that no label is ever blank.
        {"chosen language's file is truncated",
         [](DamagedFilesTest& t) {
             Write(t.SettingsPath(), R"({"lang": "vi"})");
             Write(t.assets + "/lang/vi.json", R"({"data": {"hello": "Xin)");
         },
         [](DamagedFilesTest&) { ExpectTexts("Hello", "Hi Ann"); },
         "lang/vi does not parse; showing English"},
        {"chosen language's file is binary",
         [](DamagedFilesTest& t) {
             Write(t.SettingsPath(), R"({"lang": "vi"})");
             Write(t.assets + "/lang/vi.json", std::string("\x89PNG\r\n\x1a\n\0\0\xff", 11));
         },
         [](DamagedFilesTest&) { ExpectTexts("Hello", "Hi Ann"); },
         "lang/vi does not parse; showing English"},
        {"chosen language has no file",
         [](DamagedFilesTest& t) { Write(t.SettingsPath(), R"({"lang": "kr"})"); },
         [](DamagedFilesTest&) { ExpectTexts("Hello", "Hi Ann"); }, "lang/kr is missing; showing English"},
        {"a language picked later has a damaged file",
         [](DamagedFilesTest& t) { Write(t.assets + "/lang/vi.json", R"({"data": )"); },
         [](DamagedFilesTest&) {
             ExpectTexts("Hello", "Hi Ann");
             LanguageManager::instance()->OnLanguageChanged(LanguageType::vi);
             ExpectTexts("Hello", "Hi Ann");
         },
         "lang/vi does not parse; showing English"},
        {"English file is truncated",
         [](DamagedFilesTest& t) { Write(t.assets + "/lang/en.json", R"({"data": {"hel)"); },
         [](DamagedFilesTest&) { ExpectTexts("hello", "greet"); },
         "lang/en does not parse; labels show their keys"},
        {"English file holds no texts",
         [](DamagedFilesTest& t) {
             Write(t.assets + "/lang/en.json", R"({"data": 5, "other": {"hello": "x"}})");
         },
         [](DamagedFilesTest&) { ExpectTexts("hello", "greet"); },
         "lang/en holds no texts; labels show their keys"},
        {"chosen language and English both damaged",
         [](DamagedFilesTest& t) {
             Write(t.SettingsPath(), R"({"lang": "vi"})");
             Write(t.assets + "/lang/vi.json", "\xff\xfe");
             Write(t.assets + "/lang/en.json", "");
         },
         [](DamagedFilesTest&) { ExpectTexts("hello", "greet"); },
         "lang/vi does not parse, and lang/en does not parse; labels show their keys"},
        {"no assets folder", [](DamagedFilesTest& t) { fs::remove_all(t.assets); },
         [](DamagedFilesTest&) { ExpectTexts("hello", "greet"); },
         "lang/en is missing; labels show their keys"},
        // Values of the wrong type or out of range read as their defaults.
        {"language code that is a number",
         [](DamagedFilesTest& t) { Write(t.SettingsPath(), R"({"lang": 7})"); },
         [](DamagedFilesTest&) {
             EXPECT_EQ(LanguageManager::CurrentLanguageCode(), "en");
             ExpectTexts("Hello", "Hi Ann");
         },
         "setting \"lang\" holds 7, not text"},
        {"rating flag of 2^64-1",
         [](DamagedFilesTest& t) { Write(t.SettingsPath(), R"({"neverRating": 18446744073709551615})"); },
         [](DamagedFilesTest&) {
             EXPECT_EQ(Settings::GetInt("neverRating", 0), 0);
             EXPECT_EQ(Settings::GetInt("neverRating", 0), 0);
         },
         "setting \"neverRating\" holds 18446744073709551615, not a whole number"},
        {"rating flag that is true",
         [](DamagedFilesTest& t) { Write(t.SettingsPath(), R"({"neverRating": true, "lang": "vi"})"); },
         [](DamagedFilesTest&) {
             EXPECT_EQ(Settings::GetInt("neverRating", 0), 0);
             EXPECT_EQ(Settings::GetString("lang"), "vi");
         },
         "neither text nor a number are ignored: neverRating"},
        {"whole number that is a long text",
         [](DamagedFilesTest& t) {
             Write(t.SettingsPath(), "{\"isFirst\": \"" + std::string(100000, '7') + "\"}");
         },
         [](DamagedFilesTest& t) {
             EXPECT_EQ(Settings::GetInt("isFirst", 1), 1);
             ASSERT_FALSE(t.Logged().empty());
             EXPECT_LT(t.Logged().front().size(), 200u) << "the value is named by its start only";
         },
         "setting \"isFirst\" holds \"7777"},
        {"volume beyond a float",
         [](DamagedFilesTest& t) { Write(t.SettingsPath(), R"({"volume": 1e300})"); },
         [](DamagedFilesTest&) { EXPECT_EQ(Settings::GetFloat("volume", 0.5f), 0.5f); },
         "setting \"volume\" holds"},
        {"game data that is a list",
         [](DamagedFilesTest& t) { Write(t.SettingsPath(), R"({"game_data": [1]})"); },
         [](DamagedFilesTest&) { EXPECT_EQ(GameData::GetData(), GameData()); }, "are ignored: game_data"},
        {"saved move above 32 bits",
         [](DamagedFilesTest& t) { t.StoreGameData(WithMoves("[458759,4295426055]")); },
         [](DamagedFilesTest&) { EXPECT_TRUE(GameData::GetData().savedGame.lastSaveGame.empty()); },
         "take their defaults: lastSaveGame"},
        {"saved move below the 32-bit range",
         [](DamagedFilesTest& t) { t.StoreGameData(WithMoves("[-2147483649]")); },
         [](DamagedFilesTest&) { EXPECT_TRUE(GameData::GetData().savedGame.lastSaveGame.empty()); },
         "take their defaults: lastSaveGame"},
        {"score above an int",
         [](DamagedFilesTest& t) {
             std::string json = GameData().ToString();
             json.replace(json.find("\"totalScore\":0"), 14, "\"totalScore\":4294967303");
             t.StoreGameData(json);
         },
         [](DamagedFilesTest&) { EXPECT_EQ(GameData::GetData().totalScore, 0); },
         "take their defaults: totalScore"},
    };
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsNonRoot && ::geteuid() == 0) {
            std::printf("  (skipped as root: %s)\n", c.name);
            continue;
        }
        Stop();
        Reset();
        c.damage(*this);
        logLines.clear();
        CaptureLog();
        Start();
        c.check(*this);
        platform::Debug::SetSink(nullptr);
        EXPECT_EQ(logLines.size(), 1u) << (logLines.empty() ? "nothing logged" : logLines.back());
        if (!logLines.empty()) EXPECT_NE(logLines[0].find(c.logged), std::string::npos) << logLines[0];
    }
}

}  // namespace
