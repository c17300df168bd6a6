#pragma once
// The one record of player settings and of the interrupted single-player match.
// Stored under the settings key "game_data" as Base64 of the record's UTF-8 JSON text
// (no whitespace, keys in field order). Shared by the whole app through GetData().
#include <cstdint>
#include <string>
#include <vector>

struct SavedGameData {
    bool isMeMoveFirst = false;
    std::vector<std::int32_t> lastSaveGame;  // packed moves (y << 16) | x, first move first
    int meTime = 0;
    int oppTime = 0;
    bool countMeTime = false;
    int meScore = 0;
    int oppScore = 0;
    int AIType = 0;
    int AIPerson = 0;

    bool operator==(const SavedGameData&) const = default;
};

class GameData {
public:
    static constexpr const char* SETTINGS_KEY = "game_data";

    bool hasGestureGuide = false;
    bool music = true;
    bool sound = true;
    bool vibrate = true;
    bool blockedRule = true;
    std::string language = "en";
    int chessSkin = 0;
    SavedGameData savedGame;
    int totalScore = 0;
    int whoMoveFirst = 0;  // 0 automatic, 1 the computer, 2 the player
    int boardSkin = 0;

    bool operator==(const GameData& o) const;

    // The shared record, read from the settings store on the first call of a run.
    // A stored value that is not Base64 or not JSON gives a new default record; fields
    // missing from it keep their defaults. Either case logs one line. Nothing is written back.
    static GameData& GetData();
    // Writes the record under "game_data" and asks the settings store to write to disk.
    void Save();
    // The record's JSON text in its stored form.
    std::string ToString() const;
    // Builds a record from stored JSON text; false when the text is not a JSON object.
    static bool FromJson(const std::string& json, GameData& out);

    // Standard Base64 through the project's one codec (net/Base64.h).
    static std::string Base64Encode(const std::string& plainText);
    // Empty when the text is not valid standard Base64 (see TryBase64Decode).
    static std::string Base64Decode(const std::string& base64EncodedData);
    // Strict: unlike the shared codec, white space anywhere makes the text invalid.
    static bool TryBase64Decode(const std::string& base64EncodedData, std::string& out);

    // Forgets the shared record so that the next GetData() reads the store again, as a new
    // run would. For tests and tools only.
    static void Unload();

private:
    static GameData* _data;
};
