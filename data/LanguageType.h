#pragma once
// Languages of the app; a language's code is the value's name.
#include <string>

enum class LanguageType { en = 0, vi = 1, cn = 2, tw = 3, jp = 4, kr = 5, ru = 6 };

inline std::string LanguageCode(LanguageType t) {
    static const char* codes[] = {"en", "vi", "cn", "tw", "jp", "kr", "ru"};
    return codes[static_cast<int>(t)];
}
