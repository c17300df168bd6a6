#pragma once
// Small UTF-8 helpers for text editing and layout. Invalid bytes decode as U+FFFD, one
// byte each, so no input can make a caller loop forever or read past the end.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform::utf8 {

// Decodes the code point at byte offset i and advances i past it.
char32_t Next(std::string_view s, size_t& i);
// Byte offset of the character boundary before / after offset i (clamped to the text).
size_t PreviousBoundary(std::string_view s, size_t i);
size_t NextBoundary(std::string_view s, size_t i);
// Length in UTF-16 code units (characters outside the BMP count two).
size_t Utf16Length(std::string_view s);
// The longest prefix whose UTF-16 length is at most limit, cut at a character boundary.
std::string_view PrefixWithinUtf16(std::string_view s, size_t limit);
// Replaces invalid sequences with U+FFFD.
std::string Sanitize(std::string_view s);
void Append(std::string& out, char32_t c);

}  // namespace platform::utf8
