#include "data/GameData.h"

#include <climits>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>

#include "net/Base64.h"
#include "platform/core/Log.h"
#include "platform/services/Settings.h"

GameData* GameData::_data = nullptr;

namespace {

using Ordered = nlohmann::ordered_json;

// A hand-edited number outside 32 bits must not wrap into some other value.
bool IsInt32(const nlohmann::json& v) {
    if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= std::uint64_t(INT32_MAX);
    if (!v.is_number_integer()) return false;
    auto wide = v.get<std::int64_t>();
    return wide >= INT32_MIN && wide <= INT32_MAX;
}

// Reads one field when present with the right type; records what was missing or wrong.
template <class T>
void ReadField(const nlohmann::json& obj, const char* key, T& field, std::string& problems) {
    auto it = obj.find(key);
    bool typeOk = it != obj.end() && ((std::is_same_v<T, bool> && it->is_boolean()) ||
                                      (std::is_same_v<T, int> && IsInt32(*it)) ||
                                      (std::is_same_v<T, std::string> && it->is_string()));
    if (!typeOk) {
        problems += problems.empty() ? key : std::string(", ") + key;
        return;
    }
    field = it->get<T>();
}

void ReadMoves(const nlohmann::json& obj, std::vector<std::int32_t>& moves, std::string& problems) {
    auto it = obj.find("lastSaveGame");
    bool ok = it != obj.end() && it->is_array();
    if (ok)
        for (auto& v : *it) ok = ok && IsInt32(v);
    if (!ok) {
        problems += problems.empty() ? "lastSaveGame" : ", lastSaveGame";
        return;
    }
    moves.clear();
    for (auto& v : *it) moves.push_back(v.get<std::int32_t>());
}

}  // namespace

bool GameData::operator==(const GameData& o) const {
    return hasGestureGuide == o.hasGestureGuide && music == o.music && sound == o.sound &&
           vibrate == o.vibrate && blockedRule == o.blockedRule && language == o.language &&
           chessSkin == o.chessSkin && savedGame == o.savedGame && totalScore == o.totalScore &&
           whoMoveFirst == o.whoMoveFirst && boardSkin == o.boardSkin;
}

GameData& GameData::GetData() {
    if (_data) return *_data;
    _data = new GameData();
    std::string stored = platform::Settings::GetString(SETTINGS_KEY, "");
    if (stored.empty()) return *_data;
    std::string json;
    if (!TryBase64Decode(stored, json)) {
        platform::Debug::LogWarning("game data: stored value is not Base64; starting from defaults");
        return *_data;
    }
    if (!FromJson(json, *_data)) {
        *_data = GameData();
        platform::Debug::LogWarning("game data: stored value is not a JSON record; starting from defaults");
    }
    return *_data;
}

void GameData::Unload() {
    delete _data;
    _data = nullptr;
}

void GameData::Save() {
    platform::Settings::SetString(SETTINGS_KEY, Base64Encode(ToString()));
    platform::Settings::Save();
}

std::string GameData::ToString() const {
    Ordered saved;
    saved["isMeMoveFirst"] = savedGame.isMeMoveFirst;
    saved["lastSaveGame"] = Ordered::array();
    for (std::int32_t m : savedGame.lastSaveGame) saved["lastSaveGame"].push_back(m);
    saved["meTime"] = savedGame.meTime;
    saved["oppTime"] = savedGame.oppTime;
    saved["countMeTime"] = savedGame.countMeTime;
    saved["meScore"] = savedGame.meScore;
    saved["oppScore"] = savedGame.oppScore;
    saved["AIType"] = savedGame.AIType;
    saved["AIPerson"] = savedGame.AIPerson;

    Ordered j;
    j["hasGestureGuide"] = hasGestureGuide;
    j["music"] = music;
    j["sound"] = sound;
    j["vibrate"] = vibrate;
    j["blockedRule"] = blockedRule;
    j["language"] = language;
    j["chessSkin"] = chessSkin;
    j["savedGame"] = saved;
    j["totalScore"] = totalScore;
    j["whoMoveFirst"] = whoMoveFirst;
    j["boardSkin"] = boardSkin;
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool GameData::FromJson(const std::string& json, GameData& out) {
    nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    std::string missing;
    ReadField(j, "hasGestureGuide", out.hasGestureGuide, missing);
    ReadField(j, "music", out.music, missing);
    ReadField(j, "sound", out.sound, missing);
    ReadField(j, "vibrate", out.vibrate, missing);
    ReadField(j, "blockedRule", out.blockedRule, missing);
    ReadField(j, "language", out.language, missing);
    ReadField(j, "chessSkin", out.chessSkin, missing);
    auto saved = j.find("savedGame");
    if (saved != j.end() && saved->is_object()) {
        SavedGameData& s = out.savedGame;
        ReadField(*saved, "isMeMoveFirst", s.isMeMoveFirst, missing);
        ReadMoves(*saved, s.lastSaveGame, missing);
        ReadField(*saved, "meTime", s.meTime, missing);
        ReadField(*saved, "oppTime", s.oppTime, missing);
        ReadField(*saved, "countMeTime", s.countMeTime, missing);
        ReadField(*saved, "meScore", s.meScore, missing);
        ReadField(*saved, "oppScore", s.oppScore, missing);
        ReadField(*saved, "AIType", s.AIType, missing);
        ReadField(*saved, "AIPerson", s.AIPerson, missing);
    } else {
        missing += missing.empty() ? "savedGame" : ", savedGame";
    }
    ReadField(j, "totalScore", out.totalScore, missing);
    ReadField(j, "whoMoveFirst", out.whoMoveFirst, missing);
    ReadField(j, "boardSkin", out.boardSkin, missing);
    // Choices outside their range would index past the skins and toggles that show them.
    auto keepInRange = [&missing](int& field, int low, int high, const char* key) {
        if (field >= low && field <= high) return;
        field = 0;
        missing += missing.empty() ? key : std::string(", ") + key;
    };
    keepInRange(out.chessSkin, 0, 1, "chessSkin");
    keepInRange(out.whoMoveFirst, 0, 2, "whoMoveFirst");
    keepInRange(out.boardSkin, 0, 1 << 16, "boardSkin");
    if (!missing.empty())
        platform::Debug::LogWarning("game data: missing or unreadable fields take their defaults: " +
                                    missing);
    return true;
}

std::string GameData::Base64Encode(const std::string& plainText) {
    return Pexa::Base64::Encode(
        std::span(reinterpret_cast<const std::uint8_t*>(plainText.data()), plainText.size()));
}

bool GameData::TryBase64Decode(const std::string& text, std::string& out) {
    out.clear();
    // The stored value is written by Base64Encode alone: white space, which the shared
    // codec would skip, means the value was edited or damaged.
    if (text.find_first_of(" \t\n\r\f\v") != std::string::npos) return false;
    auto bytes = Pexa::Base64::Decode(text);
    if (!bytes) return false;
    out.assign(bytes->begin(), bytes->end());
    return true;
}

std::string GameData::Base64Decode(const std::string& base64EncodedData) {
    std::string out;
    return TryBase64Decode(base64EncodedData, out) ? out : std::string();
}
