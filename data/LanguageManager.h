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

    // Reads "lang/<type>"; a file that is missing, does not parse or holds no texts keeps
    // the current table, with a log line. Returns whether a table was loaded.
    bool LoadLanguage(const std::string& type);
    // Text for key in the current language; "key|arg0|arg1" fills {0}, {1} (with {{ and }}
    // as single braces). A key the table lacks gives the empty text; with no table at all
    // (no language file could be read) the key itself, without its arguments.
    std::string GetStringByKey(const std::string& key);
    // Stores the code under "lang", loads it (see UseLanguage) and relabels every label.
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

    // Loads the current language once, on the first lookup at the latest.
    void EnsureLoaded();

protected:
    void Start() override;

private:
    bool TryLoad(const std::string& type, std::string& why);
    // Loads type; when its file cannot be used, English; when English cannot either, the
    // table already loaded stays, or, with none, labels show their keys. One log line.
    void UseLanguage(const std::string& type);

    std::string loaded;
    bool everLoaded = false;
    bool attempted = false;
};
