#pragma once
// The fonts text is drawn with. Internal to the platform's text code (holds SDL_ttf fonts).
// Noto Sans CJK covers Latin, Vietnamese, Cyrillic and CJK in every face; the face only
// decides the regional shapes of Han characters, so it follows the label's language.
// Colour emoji come from Noto Color Emoji, whose single bitmap strike is scaled down.
#include <string>

typedef struct _TTF_Font TTF_Font;

namespace platform {

enum class FontFace { JP, KR, SC, TC, Emoji };

FontFace FaceForLanguage(const std::string& languageCode);

class FontLibrary {
public:
    // The face at the given pixel size (one open font per face and weight, resized on
    // demand); nullptr when the font is not installed.
    static TTF_Font* Get(FontFace face, bool bold, int pixelSize);
    // Pixel size the emoji strike renders at, whatever size is asked for.
    static int EmojiStrikeSize();
    // Closes every font (shutdown, tests).
    static void CloseAll();
};

// Whether a code point is drawn from the emoji font.
bool IsEmojiCodepoint(char32_t c);

}  // namespace platform
