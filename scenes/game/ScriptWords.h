#pragma once
// Reading and writing the words of the game scene's script commands and properties.
#include <string>

#include "platform/core/Parse.h"

namespace game_scene {

// A whole number written as the whole word.
inline bool ParseInt(const std::string& word, int& out) {
    std::optional<int> value = platform::ParseWhole<int>(word);
    if (value) out = *value;
    return value.has_value();
}

inline std::string Bool(bool b) {
    return b ? "true" : "false";
}

}  // namespace game_scene
