#pragma once

// Field values as the tool reads them from the command line and prints them as JSON.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "net/FieldCodec.h"

namespace Pexa::Wire {

// Parses `text` as a value of `type`: decimal integers within the type's range (bytes
// 0-255), a decimal float, or the text itself for strings. Nothing when it does not fit.
std::optional<FieldValue> ParseFieldValue(FieldType type, std::string_view text);

nlohmann::ordered_json FieldJson(const FieldValue& value);

}  // namespace Pexa::Wire
