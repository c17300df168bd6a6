#pragma once
// Loads the keyed texts of the current language from the built-in resources "lang/<code>",
// answers lookups and relabels every registered Localization when the language changes.
#include <map>
#include <string>
#include <vector>

#include "data/LanguageType.h"
#include "platform/scene/MonoSingleton.h"

class Localization;

class LanguageManager : public platform::MonoSingleton<LanguageManager> {
public:
    static constexpr const char* SETTINGS_KEY = "lang";

    // The "data" member of the loaded language file: key → text.
    std::map<std::string, std::string, std::less<>> data;
    std::vector<Localization*> localList;

    // Reads "lang/<type>"; a file that is missing or does not parse keeps the current table.
    // Returns whether a table was loaded.
    bool LoadLanguage(const std::string& type);
    // Text for key in the current language; "key|arg0|arg1" fills {0}, {1} (with {{ and }}
    // as single braces). A key the table lacks gives the empty text.
    std::string GetStringByKey(const std::string& key);
    // Stores the code under "lang", loads it and relabels every registered label.
    void OnLanguageChanged(LanguageType type);
    void AddLocalization(Localization* localize);
    void RemoveLocalization(Localization* localize);

    // The code of the loaded table ("" before the first load).
    const std::string& LoadedLanguage() const { return loaded; }
    // The language the player picked ("lang", default "en").
    static std::string CurrentLanguageCode();
    // Replaces {n} by args[n] and {{ }} by single braces; unknown or malformed placeholders
    // stay as written.
    static std::string Format(const std::string& pattern, const std::vector<std::string>& args);

    // Loads the current language unless a table is already loaded.
    void EnsureLoaded();

protected:
    void Start() override;

private:
    std::string loaded;
    bool everLoaded = false;
};
