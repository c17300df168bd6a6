// The stored game data record: defaults, the exact stored text, and damaged values.
#include "data/GameData.h"

#include "board/ChessTypes.h"

#include "tests/shell/ShellFixture.h"

namespace {

using platform::Settings;

class GameDataTest : public ShellTest {};

TEST_F(GameDataTest, FirstRunGivesDefaultsAndStoresNothing) {
    GameData& d = GameData::GetData();
    EXPECT_TRUE(d.music && d.sound && d.vibrate && d.blockedRule);
    EXPECT_FALSE(d.hasGestureGuide);
    EXPECT_EQ(d.language, "en");
    EXPECT_EQ(d.chessSkin + d.totalScore + d.whoMoveFirst + d.boardSkin, 0);
    EXPECT_EQ(d.savedGame, SavedGameData());
    EXPECT_TRUE(d.savedGame.lastSaveGame.empty());
    EXPECT_FALSE(Settings::HasKey("game_data"));
    EXPECT_EQ(&GameData::GetData(), &d);  // one shared instance
}

TEST_F(GameDataTest, StoredTextIsExactAndSurvivesRestart) {
    GameData& d = GameData::GetData();
    d.music = false;
    d.chessSkin = 1;
    d.totalScore = 42;
    d.whoMoveFirst = 2;
    d.boardSkin = 1;
    d.savedGame.isMeMoveFirst = true;
    d.savedGame.lastSaveGame = {PackMove(7, 7), PackMove(8, 7), PackMove(7, 8)};
    d.savedGame.meTime = 30;
    d.savedGame.countMeTime = true;
    d.savedGame.AIPerson = 5;
    d.Save();

    const std::string json =
        "{\"hasGestureGuide\":false,\"music\":false,\"sound\":true,\"vibrate\":true,\"blockedRule\":true,"
        "\"language\":\"en\",\"chessSkin\":1,\"savedGame\":{\"isMeMoveFirst\":true,"
        "\"lastSaveGame\":[458759,458760,524295],\"meTime\":30,\"oppTime\":0,\"countMeTime\":true,"
        "\"meScore\":0,\"oppScore\":0,\"AIType\":0,\"AIPerson\":5},\"totalScore\":42,\"whoMoveFirst\":2,"
        "\"boardSkin\":1}";
    EXPECT_EQ(d.ToString(), json);
    EXPECT_EQ(Settings::GetString("game_data"), GameData::Base64Encode(json));

    GameData saved = d;
    Restart();
    EXPECT_NE(&GameData::GetData(), nullptr);
    EXPECT_EQ(GameData::GetData(), saved);
    EXPECT_EQ(GameData::GetData().savedGame.lastSaveGame,
              (std::vector<std::int32_t>{458759, 458760, 524295}));
}

struct Damaged {
    const char* name;
    std::string stored;
    bool musicAfter;
};

TEST_F(GameDataTest, DamagedStoredValueStartsFromDefaultsWithOneLogLine) {
    const Damaged cases[] = {
        {"not Base64", "%%% not base64 %%%", true},
        {"bad padding", "YWJj=", true},
        {"Base64 of non-JSON", GameData::Base64Encode("hello, world"), true},
        {"JSON array", GameData::Base64Encode("[1,2,3]"), true},
        {"missing fields keep defaults",
         GameData::Base64Encode("{\"music\":false,\"savedGame\":{\"meTime\":7}}"), false},
        {"wrong types",
         GameData::Base64Encode("{\"music\":\"no\",\"savedGame\":{\"lastSaveGame\":[1,\"x\"]}}"), true},
        {"choices out of range",
         GameData::Base64Encode("{\"chessSkin\":5,\"whoMoveFirst\":9,\"boardSkin\":-1,\"music\":false}"),
         false},
    };
    for (const Damaged& c : cases) {
        SCOPED_TRACE(c.name);
        GameData::Unload();
        logLines.clear();
        CaptureLog();
        Settings::SetString("game_data", c.stored);
        GameData& d = GameData::GetData();
        EXPECT_EQ(d.music, c.musicAfter);
        EXPECT_TRUE(d.sound);
        EXPECT_TRUE(d.savedGame.lastSaveGame.empty());
        EXPECT_EQ(d.chessSkin + d.whoMoveFirst + d.boardSkin, 0);
        EXPECT_EQ(logLines.size(), 1u);
        EXPECT_EQ(Settings::GetString("game_data"), c.stored);  // reading writes nothing back
    }
    EXPECT_EQ(GameData::GetData().savedGame.meTime, 0);
}

TEST_F(GameDataTest, MissingFieldsTakeDefaultsButPresentOnesAreRead) {
    Settings::SetString("game_data",
                        GameData::Base64Encode("{\"boardSkin\":1,\"savedGame\":{\"meTime\":7}}"));
    GameData& d = GameData::GetData();
    EXPECT_EQ(d.boardSkin, 1);
    EXPECT_EQ(d.savedGame.meTime, 7);
    EXPECT_TRUE(d.music);
}

TEST(Base64, KnownVectorsAndStrictDecoding) {
    const std::pair<const char*, const char*> vectors[] = {{"", ""},
                                                           {"f", "Zg=="},
                                                           {"fo", "Zm8="},
                                                           {"foo", "Zm9v"},
                                                           {"foob", "Zm9vYg=="},
                                                           {"fooba", "Zm9vYmE="},
                                                           {"foobar", "Zm9vYmFy"},
                                                           {"Ti\xE1\xBA\xBFng", "VGnhur9uZw=="},
                                                           {"\xFF\xFE?", "//4/"}};
    for (auto& [plain, encoded] : vectors) {
        EXPECT_EQ(GameData::Base64Encode(plain), encoded);
        EXPECT_EQ(GameData::Base64Decode(encoded), plain);
    }
    std::string out;
    for (const char* bad :
         {"Zg=", "Zg==Zg==", "Z===", "Zm9v\n", " Zm9v", "Zm 9v", "Zm9v\t", "Zm-v", "=Zm9", "Zg=Z"})
        EXPECT_FALSE(GameData::TryBase64Decode(bad, out)) << bad;
}

}  // namespace
