#pragma once
// Which font face draws a piece of text. Noto Sans CJK covers Latin, Vietnamese, Cyrillic
// and CJK in every face; the face only decides the regional shapes of Han characters, so it
// follows the label's language. Colour emoji come from Noto Color Emoji.
#include <string>

namespace platform {

enum class FontFace { JP, KR, SC, TC, Emoji };

FontFace FaceForLanguage(const std::string& languageCode);

// Whether a code point is drawn from the emoji font.
bool IsEmojiCodepoint(char32_t c);

}  // namespace platform
