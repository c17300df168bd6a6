#pragma once
// Rendered pieces of text, white on transparent (tinted when drawn), kept between frames so
// that a label costs one texture copy per piece after its first frame. Least recently used
// pieces are dropped once the cache outgrows its budget.
#include <string>

#include "platform/render/Texture.h"
#include "platform/text/FontFace.h"

namespace platform {

class TextRuns {
public:
    // The piece at the font's pixel size; emoji come in colour, scaled to drawnHeight.
    static TexturePtr Get(FontFace face, bool bold, int pixelSize, const std::string& text, int drawnHeight);
    static size_t CachedBytes();
    static void Clear();
};

}  // namespace platform
