#pragma once
// Line breaking and measuring of a label's text in pixels. Lines break at spaces, around
// Chinese and Japanese characters (which need no spaces), and at line feeds; Korean breaks
// at its spaces like Latin text; a word longer than the line breaks between characters.
// Chinese and Japanese punctuation keeps to its side of a break (see LineBreakRules.h), and
// a word whose style changes midway stays whole. Text of one font and style within a line
// forms one piece, so drawing a line costs one cached texture per piece.
// A label may shrink to fit its box: see minPixelSize.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/text/FontFace.h"

namespace platform {

struct TextPiece {
    std::string text;  // empty for a sprite
    FontFace face = FontFace::JP;
    bool bold = false;
    std::optional<Color> color;  // from a colour tag
    int sprite = -1;
    float x = 0, width = 0;  // pixels from the line's left edge
    float height = 0;        // drawn height (emoji and sprites are scaled to it)
};

struct TextLine {
    std::vector<TextPiece> pieces;
    float width = 0;  // without trailing spaces
};

struct TextLayoutRequest {
    std::string text;
    bool richText = true;
    bool bold = false;
    int pixelSize = 32;
    FontFace face = FontFace::JP;
    float maxWidth = 0;  // pixels; 0 or less: no wrapping
    float lineSpacing = 1;
    std::vector<float> spriteAspects;  // width / height of each <sprite=N> picture
    // Shrink to fit, on when minPixelSize is above 0 and below pixelSize: the text takes the
    // largest size from pixelSize down to minPixelSize at which it fits boxWidth x boxHeight
    // without wrapping (a single line may stand taller than the box); failing that, wrapped at
    // maxWidth without breaking a word; failing both, minPixelSize. A side of 0 is not checked.
    int minPixelSize = 0;
    float boxWidth = 0, boxHeight = 0;

    bool operator==(const TextLayoutRequest&) const = default;
};

struct TextLayout {
    std::vector<TextLine> lines;
    float lineHeight = 0;  // distance between baselines, pixels
    float firstLineHeight = 0;
    float ascent = 0;
    float width = 0, height = 0;
    int pixelSize = 0;  // the size the text was laid out at (smaller than asked when shrunk)
};

TextLayout LayoutText(const TextLayoutRequest& request);

// The cached result a label keeps between frames.
struct TextLayoutCacheEntry {
    TextLayoutRequest request;
    TextLayout layout;
};

}  // namespace platform
