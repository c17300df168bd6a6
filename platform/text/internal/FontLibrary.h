#pragma once
// Internal to the platform's text code: the open SDL_ttf fonts, one per face and weight,
// resized on demand. Faces are looked up by family name through fontconfig.
#include "platform/text/FontFace.h"

typedef struct _TTF_Font TTF_Font;

namespace platform {

class FontLibrary {
public:
    // The face at the given pixel size; nullptr when the font is not installed.
    static TTF_Font* Get(FontFace face, bool bold, int pixelSize);
    // Pixel size the emoji font's single bitmap strike renders at, whatever is asked for.
    static int EmojiStrikeSize();
    // Closes every font (at exit).
    static void CloseAll();
};

}  // namespace platform
