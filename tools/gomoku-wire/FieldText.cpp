#include "tools/gomoku-wire/FieldText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace Pexa::Wire {

namespace {
template <class T>
std::optional<FieldValue> ParseInteger(std::string_view text) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
    if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max()) return std::nullopt;
    return FieldValue{static_cast<T>(value)};
}

std::optional<FieldValue> ParseFloat(std::string_view text) {
    const std::string copy(text);
    char* end = nullptr;
    const float value = std::strtof(copy.c_str(), &end);
    if (copy.empty() || end != copy.c_str() + copy.size() || !std::isfinite(value)) return std::nullopt;
    return FieldValue{value};
}
}  // namespace

std::optional<FieldValue> ParseFieldValue(FieldType type, std::string_view text) {
    switch (type) {
        case FieldType::Byte:
            return ParseInteger<uint8_t>(text);
        case FieldType::Short:
            return ParseInteger<int16_t>(text);
        case FieldType::Int:
            return ParseInteger<int32_t>(text);
        case FieldType::Long:
            return ParseInteger<int64_t>(text);
        case FieldType::Float:
            return ParseFloat(text);
        case FieldType::String:
            return FieldValue{std::string(text)};
    }
    return std::nullopt;
}

nlohmann::ordered_json FieldJson(const FieldValue& value) {
    return std::visit([](const auto& v) { return nlohmann::ordered_json(v); }, value);
}

}  // namespace Pexa::Wire
