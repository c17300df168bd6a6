#pragma once
// A text label. With richText on it understands <color="name">, <color=#RRGGBBAA>, <b>,
// and <sprite=N> (picture N of spriteAsset, drawn one line high). Wraps at the rectangle's
// width; preferredHeight is the wrapped text's height in canvas units. With bestFit on, a
// label too big for its rectangle first shrinks, down to minFontSize, and wraps only when
// that is not enough.
#include <string>
#include <vector>

#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"

namespace platform {

struct TextLayout;
struct TextLayoutCacheEntry;

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Graphic {
public:
    Text() { raycastTarget = false; }

    const std::string& GetText() const { return text; }
    void SetText(std::string value);

    int fontSize = 32;  // canvas units
    bool bold = false;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool richText = true;
    bool wrap = true;
    float lineSpacing = 1.0f;
    bool bestFit = false;
    int minFontSize = 0;  // canvas units, the floor of bestFit; 0: 70 % of fontSize
    // Language whose script decides the font face ("cn", "tw", "jp", "kr"; others use the
    // default face). Empty: the app-wide language set with SetDefaultLanguage.
    std::string language;
    std::vector<SpritePtr> spriteAsset;  // pictures for <sprite=N>

    float PreferredHeight() const;
    float PreferredWidth() const;
    static void SetDefaultLanguage(const std::string& code);
    static const std::string& DefaultLanguage();

    // The text broken into lines at the given pixels per canvas unit; cached until the text
    // or a property that changes the layout changes (drawing costs no measuring then).
    const TextLayout& Layout(float pixelsPerUnit) const;
    // The text without its rich-text tags.
    std::string PlainText() const;

private:
    std::string text;
    mutable std::shared_ptr<TextLayoutCacheEntry> layoutCache;
};

}  // namespace platform
