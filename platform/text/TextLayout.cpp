#include "platform/text/TextLayout.h"

#include <SDL_ttf.h>

#include <cmath>

#include "platform/text/Compose.h"
#include "platform/text/RichText.h"
#include "platform/text/Utf8.h"
#include "platform/text/internal/FontLibrary.h"

namespace platform {

namespace {

enum class Break { None, AfterSpace, Ideograph, Newline };

Break BreakClass(char32_t c) {
    if (c == '\n') return Break::Newline;
    if (c == ' ' || c == '\t' || c == 0x3000) return Break::AfterSpace;
    // Hangul is not among them: Korean separates its words with spaces and breaks there.
    if ((c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
        (c >= 0x20000 && c <= 0x3FFFF))
        return Break::Ideograph;
    return Break::None;
}

// Marks that belong to the emoji before them (variation selector, joiner, skin tones).
bool JoinsEmoji(char32_t c) {
    return c == 0xFE0F || c == 0x200D || (c >= 0x1F3FB && c <= 0x1F3FF);
}

struct Atom {
    std::string text;
    FontFace face;
    bool bold;
    std::optional<Color> color;
    int sprite = -1;
    bool space = false;  // whitespace only: dropped at line starts and ends
    bool newline = false;
    float width = 0;
};

class Measurer {
public:
    explicit Measurer(const TextLayoutRequest& r) : request(r) {
        if (TTF_Font* f = FontLibrary::Get(r.face, r.bold, r.pixelSize)) {
            fontHeight = static_cast<float>(TTF_FontHeight(f));
            ascent = static_cast<float>(TTF_FontAscent(f));
        } else {
            fontHeight = r.pixelSize * 1.45f;  // Noto Sans CJK's height, so layout stays sane
            ascent = r.pixelSize * 1.16f;
        }
    }
    float EmojiHeight() const { return std::round(request.pixelSize * 1.15f); }
    float SpriteHeight() const { return std::round(request.pixelSize * 1.2f); }

    float Width(const std::string& text, FontFace face, bool bold) const {
        if (text.empty()) return 0;
        int pixelSize = face == FontFace::Emoji ? FontLibrary::EmojiStrikeSize() : request.pixelSize;
        TTF_Font* font = FontLibrary::Get(face, bold, pixelSize);
        int w = 0, h = 0;
        if (!font || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0)
            return utf8::Utf16Length(text) * request.pixelSize * 0.5f;
        if (face == FontFace::Emoji && h > 0) return std::round(w * EmojiHeight() / h);
        return static_cast<float>(w);
    }

    const TextLayoutRequest& request;
    float fontHeight = 0, ascent = 0;
};

std::vector<Atom> MakeAtoms(const TextLayoutRequest& r) {
    std::string text = ComposeLatinAccents(r.text);  // the font draws precomposed letters only
    std::vector<TextSpan> spans =
        r.richText ? ParseRichText(text, r.bold) : std::vector<TextSpan>{{text, {}, r.bold}};
    std::vector<Atom> atoms;
    for (const TextSpan& span : spans) {
        if (span.sprite >= 0) {
            atoms.push_back({"", r.face, span.bold, span.color, span.sprite});
            continue;
        }
        Atom current{"", r.face, span.bold, span.color};
        auto close = [&] {
            if (!current.text.empty()) atoms.push_back(current);
            current.text.clear();
            current.space = false;
        };
        std::string_view s = span.text;
        for (size_t i = 0; i < s.size();) {
            size_t start = i;
            char32_t c = utf8::Next(s, i);
            std::string_view bytes = s.substr(start, i - start);
            if (c == '\r') continue;
            if (c == 0xFFFD && bytes.size() == 1) bytes = "\xEF\xBF\xBD";
            FontFace face = IsEmojiCodepoint(c) || (JoinsEmoji(c) && current.face == FontFace::Emoji)
                                ? FontFace::Emoji
                                : r.face;
            Break kind = BreakClass(c);
            if (kind == Break::Newline) {
                close();
                Atom nl{"", r.face, span.bold, span.color};
                nl.newline = true;
                atoms.push_back(nl);
                continue;
            }
            bool isSpace = kind == Break::AfterSpace;
            // A new atom starts at a change of font, before an ideograph, after a space run.
            if (face != current.face || kind == Break::Ideograph || (current.space && !isSpace) ||
                (!current.space && isSpace && !current.text.empty()))
                close();
            current.face = face;
            if (current.text.empty()) current.space = isSpace;
            current.text += bytes;
            if (kind == Break::Ideograph) close();
        }
        close();
    }
    return atoms;
}

// Splits a too-long word into pieces that each fit the line.
std::vector<Atom> SplitAtom(const Atom& atom, float maxWidth, const Measurer& m) {
    std::vector<Atom> out;
    Atom part = atom;
    part.text.clear();
    std::string_view s = atom.text;
    for (size_t i = 0; i < s.size();) {
        size_t start = i;
        utf8::Next(s, i);
        std::string candidate = part.text + std::string(s.substr(start, i - start));
        if (!part.text.empty() && m.Width(candidate, atom.face, atom.bold) > maxWidth) {
            part.width = m.Width(part.text, atom.face, atom.bold);
            out.push_back(part);
            part.text = std::string(s.substr(start, i - start));
        } else {
            part.text = std::move(candidate);
        }
    }
    if (!part.text.empty()) {
        part.width = m.Width(part.text, atom.face, atom.bold);
        out.push_back(part);
    }
    return out;
}

bool SameStyle(const TextPiece& p, const Atom& a) {
    return p.sprite < 0 && a.sprite < 0 && p.face == a.face && p.bold == a.bold && p.color == a.color;
}

}  // namespace

TextLayout LayoutText(const TextLayoutRequest& r) {
    Measurer m(r);
    TextLayout layout;
    layout.firstLineHeight = m.fontHeight;
    layout.ascent = m.ascent;
    layout.lineHeight = std::round(m.fontHeight * r.lineSpacing);

    std::vector<Atom> atoms = MakeAtoms(r);
    for (Atom& a : atoms) {
        if (a.sprite >= 0) {
            float aspect =
                a.sprite < static_cast<int>(r.spriteAspects.size()) ? r.spriteAspects[a.sprite] : 1.0f;
            a.width = std::round(m.SpriteHeight() * aspect);
        } else if (!a.newline) {
            a.width = m.Width(a.text, a.face, a.bold);
        }
    }

    // Greedy line filling over atoms.
    std::vector<std::vector<Atom>> lines(1);
    float x = 0;
    bool wrap = r.maxWidth > 0;
    for (size_t k = 0; k < atoms.size(); ++k) {
        const Atom& a = atoms[k];
        if (a.newline) {
            lines.emplace_back();
            x = 0;
            continue;
        }
        if (wrap && !a.space && x + a.width > r.maxWidth + 0.5f) {
            if (!lines.back().empty()) {
                lines.emplace_back();
                x = 0;
            }
            if (a.width > r.maxWidth && a.sprite < 0) {
                auto parts = SplitAtom(a, r.maxWidth, m);
                for (size_t p = 0; p < parts.size(); ++p) {
                    if (p > 0) {
                        lines.emplace_back();
                        x = 0;
                    }
                    lines.back().push_back(parts[p]);
                    x += parts[p].width;
                }
                continue;
            }
        }
        if (a.space && lines.back().empty() && lines.size() > 1 && wrap)
            continue;  // no leading space after a wrap
        lines.back().push_back(a);
        x += a.width;
    }

    // Merge atoms of one style into pieces, measured as a whole (kerning across atoms).
    for (auto& atomsOfLine : lines) {
        TextLine line;
        for (const Atom& a : atomsOfLine) {
            if (!line.pieces.empty() && SameStyle(line.pieces.back(), a)) {
                line.pieces.back().text += a.text;
                continue;
            }
            TextPiece p;
            p.text = a.text;
            p.face = a.face;
            p.bold = a.bold;
            p.color = a.color;
            p.sprite = a.sprite;
            p.width = a.width;
            line.pieces.push_back(std::move(p));
        }
        // Trailing spaces take no room.
        while (!line.pieces.empty() && line.pieces.back().sprite < 0) {
            std::string& t = line.pieces.back().text;
            size_t end = t.find_last_not_of(" \t");
            if (end == std::string::npos) {
                line.pieces.pop_back();
                continue;
            }
            t.resize(end + 1);
            break;
        }
        float px = 0;
        for (TextPiece& p : line.pieces) {
            if (p.sprite < 0) p.width = m.Width(p.text, p.face, p.bold);
            p.height = p.sprite >= 0               ? m.SpriteHeight()
                       : p.face == FontFace::Emoji ? m.EmojiHeight()
                                                   : m.fontHeight;
            p.x = px;
            px += p.width;
        }
        line.width = px;
        layout.width = std::max(layout.width, px);
        layout.lines.push_back(std::move(line));
    }
    bool empty = layout.lines.size() == 1 && layout.lines[0].pieces.empty();
    layout.height = empty ? 0 : m.fontHeight + (layout.lines.size() - 1) * layout.lineHeight;
    return layout;
}

}  // namespace platform
