#pragma once
// Where Chinese and Japanese text may not break (kinsoku): closing punctuation, small kana
// and the like never start a line, opening brackets never end one, and a doubled dash or
// ellipsis stays whole.
namespace platform {

// Closing brackets and quotes, stops and commas, middle dots, ellipses, iteration marks,
// the prolonged sound mark and small kana (full-width, half-width and ASCII forms).
bool ForbiddenAtLineStart(char32_t c);
// Opening brackets and quotes, and currency signs that stand before their number.
bool ForbiddenAtLineEnd(char32_t c);
// Whether a line may not break between these two neighbouring characters.
bool NoBreakBetween(char32_t before, char32_t after);

}  // namespace platform
