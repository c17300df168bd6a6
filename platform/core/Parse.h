#pragma once
// Whole-text number reading for values that come from outside (settings, configuration,
// server ids): the text must be the number and nothing else.
#include <charconv>
#include <optional>
#include <string_view>
#include <type_traits>

namespace platform {

template <class T>
std::optional<T> ParseWhole(std::string_view text) {
    static_assert(std::is_integral_v<T>, "ParseWhole reads whole numbers");
    T value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace platform
