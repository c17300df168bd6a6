#pragma once
// Parsing of the rich-text tags labels understand:
//   <color="name">…</color>  <color=name>…</color>  <color=#RRGGBB[AA]>…</color>
//   <b>…</b>  <i>…</i> (accepted, drawn upright)  <sprite=N>
//   <noparse>…</noparse>  (everything inside is shown as written, tags included)
// Tags nest; an unclosed tag lasts to the end of the text; anything that is not a valid tag
// (an unknown name, a bad colour, a stray closing tag) stays in the text as written.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

struct TextSpan {
    std::string text;            // UTF-8; empty for a sprite
    std::optional<Color> color;  // set inside a colour tag; otherwise the label's colour
    bool bold = false;
    int sprite = -1;  // >= 0: picture N of the label's sprite asset

    bool operator==(const TextSpan&) const = default;
};

std::vector<TextSpan> ParseRichText(std::string_view text, bool bold = false);
// Text that shows exactly as written inside a rich-text label, whatever tags it holds
// (for text from outside: chat lines, player names).
std::string EscapeRichText(std::string_view text);
// Named colours of colour tags ("yellow", "red", ...), case-insensitive.
std::optional<Color> NamedColor(std::string_view name);
// "#RRGGBB" or "#RRGGBBAA".
std::optional<Color> ParseHexColor(std::string_view hex);

}  // namespace platform
