#include "data/LanguageManager.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "data/Localization.h"
#include "platform/core/Log.h"
#include "platform/services/Application.h"
#include "platform/services/Settings.h"
#include "platform/ui/Text.h"

void LanguageManager::Start() {
    EnsureLoaded();
}

std::string LanguageManager::CurrentLanguageCode() {
    return platform::Settings::GetString(SETTINGS_KEY, "en");
}

void LanguageManager::EnsureLoaded() {
    if (attempted) return;
    UseLanguage(CurrentLanguageCode());
}

bool LanguageManager::TryLoad(const std::string& type, std::string& why) {
    std::optional<std::string> text = platform::Resources::LoadText("lang/" + type);
    if (!text) {
        why = "is missing";
        return false;
    }
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        why = "does not parse";
        return false;
    }
    std::map<std::string, std::string, std::less<>> table;
    if (auto it = j.find("data"); it != j.end() && it->is_object())
        for (auto& [key, value] : it->items())
            if (value.is_string()) table.emplace(key, value.get<std::string>());
    // A file without texts would blank every label as surely as a broken one.
    if (table.empty()) {
        why = "holds no texts";
        return false;
    }
    data = std::move(table);
    loaded = type;
    everLoaded = true;
    platform::Text::SetDefaultLanguage(type);
    return true;
}

bool LanguageManager::LoadLanguage(const std::string& type) {
    std::string why;
    if (TryLoad(type, why)) return true;
    platform::Debug::LogWarning("language file lang/" + type + " " + why + "; the current texts stay");
    return false;
}

void LanguageManager::UseLanguage(const std::string& type) {
    attempted = true;
    std::string why;
    if (TryLoad(type, why)) return;
    std::string problem = "language file lang/" + type + " " + why;
    if (type != "en") {
        std::string englishWhy;
        if (TryLoad("en", englishWhy)) {
            platform::Debug::LogWarning(problem + "; showing English");
            return;
        }
        problem += ", and lang/en " + englishWhy;
    }
    if (everLoaded)
        platform::Debug::LogWarning(problem + "; the " + loaded + " texts stay");
    else
        platform::Debug::LogError(problem + "; labels show their keys");
}

std::string LanguageManager::Format(const std::string& pattern, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c == '{' && i + 1 < pattern.size() && pattern[i + 1] == '{') {
            out += '{';
            ++i;
        } else if (c == '}' && i + 1 < pattern.size() && pattern[i + 1] == '}') {
            out += '}';
            ++i;
        } else if (c == '{') {
            size_t close = pattern.find('}', i);
            size_t digits = close == std::string::npos ? 0 : close - i - 1;
            bool numeric = digits > 0 && digits < 4 &&
                           std::all_of(pattern.begin() + i + 1, pattern.begin() + close, ::isdigit);
            size_t n = numeric ? std::stoul(pattern.substr(i + 1, digits)) : 0;
            if (numeric && n < args.size()) {
                out += args[n];
                i = close;
            } else {
                out += c;
            }
        } else {
            out += c;
        }
    }
    return out;
}

std::string LanguageManager::GetStringByKey(const std::string& key) {
    EnsureLoaded();
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t bar; (bar = key.find('|', start)) != std::string::npos; start = bar + 1)
        pieces.push_back(key.substr(start, bar - start));
    pieces.push_back(key.substr(start));

    // No language file could be read at all: the key is still better than a blank label.
    if (!everLoaded) return pieces[0];
    auto it = data.find(pieces[0]);
    if (it == data.end()) return {};
    if (pieces.size() == 1) return it->second;
    return Format(it->second, std::vector<std::string>(pieces.begin() + 1, pieces.end()));
}

void LanguageManager::OnLanguageChanged(LanguageType type) {
    std::string code = LanguageCode(type);
    platform::Settings::SetString(SETTINGS_KEY, code);
    platform::Settings::Save();  // the pick survives a restart
    UseLanguage(code);
    // Copy: a relabel may not register or unregister, but stay safe if one does.
    std::vector<Localization*> labels = localList;
    for (Localization* label : labels) label->OnLanguageChanged();
}

void LanguageManager::AddLocalization(Localization* localize) {
    if (std::find(localList.begin(), localList.end(), localize) == localList.end())
        localList.push_back(localize);
}

void LanguageManager::RemoveLocalization(Localization* localize) {
    std::erase(localList, localize);
}
