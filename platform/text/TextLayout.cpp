#include "platform/text/TextLayout.h"

#include <SDL_ttf.h>

#include <cmath>

#include "platform/text/Compose.h"
#include "platform/text/LineBreakRules.h"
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
    bool noBreakBefore = false;  // stays on the line of the atom before it
    float width = 0;
};

char32_t FirstChar(const Atom& a) {
    size_t i = 0;
    return a.text.empty() ? 0 : utf8::Next(a.text, i);
}

char32_t LastChar(const Atom& a) {
    if (a.text.empty()) return 0;
    size_t i = utf8::PreviousBoundary(a.text, a.text.size());
    return utf8::Next(a.text, i);
}

// Decides which neighbouring atoms no line may break between: the punctuation rules of
// Chinese and Japanese, and a word whose style or colour changes midway ("<b>Guest</b>42").
void MarkUnbreakable(std::vector<Atom>& atoms) {
    for (size_t k = 1; k < atoms.size(); ++k) {
        const Atom &before = atoms[k - 1], &after = atoms[k];
        if (before.newline || after.newline || before.space || after.space) continue;
        char32_t last = LastChar(before), first = FirstChar(after);
        bool kinsoku = NoBreakBetween(last, first);
        bool midWord = before.sprite < 0 && after.sprite < 0 && before.face != FontFace::Emoji &&
                       after.face != FontFace::Emoji && BreakClass(last) == Break::None &&
                       BreakClass(first) == Break::None;
        atoms[k].noBreakBefore = kinsoku || midWord;
    }
}

// Noto Sans CJK, the only text font, draws U+2026 in its East Asian form: three dots centred
// in a full-width cell. That suits Chinese and Japanese text; after Latin, Cyrillic or Hangul
// letters it reads as a stray symbol, so there it becomes three full stops.
// The script around an ellipsis is that of the nearest letter before it, else after it, and
// may lie in another span ("中<b>…</b>").
void MakeEllipsesReadable(std::vector<TextSpan>& spans) {
    constexpr std::string_view ELLIPSIS = "\xE2\x80\xA6";
    bool any = false;
    for (const TextSpan& span : spans) any = any || span.text.find(ELLIPSIS) != std::string::npos;
    if (!any) return;
    struct Char {
        char32_t c;
        size_t span;
    };
    std::vector<Char> chars;
    for (size_t n = 0; n < spans.size(); ++n)
        for (size_t i = 0; i < spans[n].text.size();) chars.push_back({utf8::Next(spans[n].text, i), n});
    auto isLetter = [&](size_t j) {
        return chars[j].c != 0x2026 && BreakClass(chars[j].c) != Break::AfterSpace;
    };
    auto context = [&](size_t k) -> char32_t {
        for (size_t j = k; j-- > 0;)
            if (isLetter(j)) return chars[j].c;
        for (size_t j = k + 1; j < chars.size(); ++j)
            if (isLetter(j)) return chars[j].c;
        return 0;
    };
    for (TextSpan& span : spans) span.text.clear();
    for (size_t k = 0; k < chars.size(); ++k) {
        std::string& out = spans[chars[k].span].text;
        if (chars[k].c == 0x2026 && BreakClass(context(k)) != Break::Ideograph)
            out += "...";
        else
            utf8::Append(out, chars[k].c);
    }
}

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
    MakeEllipsesReadable(spans);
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
    MarkUnbreakable(atoms);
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

bool SameStyle(const Atom& a, const Atom& b) {
    return a.sprite < 0 && b.sprite < 0 && a.face == b.face && a.bold == b.bold && a.color == b.color;
}

// The width of a line holding `line` and then atoms [from, to), measured as it will be drawn:
// one piece per run of one style. Words measured one by one round and kern apart: over a
// line of Hangul the sum fell a few pixels short of the whole.
float DrawnWidth(const std::vector<Atom>& line, const std::vector<Atom>& atoms, size_t from, size_t to,
                 const Measurer& m) {
    float width = 0;
    std::string run;
    const Atom* style = nullptr;
    auto add = [&](const Atom& a) {
        if (style && SameStyle(*style, a)) {
            run += a.text;
            return;
        }
        if (style) width += m.Width(run, style->face, style->bold);
        if (a.sprite >= 0) {
            width += a.width;
            style = nullptr;
            run.clear();
            return;
        }
        style = &a;
        run = a.text;
    };
    for (const Atom& a : line) add(a);
    for (size_t k = from; k < to; ++k) add(atoms[k]);
    if (style) width += m.Width(run, style->face, style->bold);
    return width;
}

// Lays the text out at the request's own size; tells whether a word had to break inside.
TextLayout LayoutOnce(const TextLayoutRequest& r, bool* brokeWord = nullptr) {
    Measurer m(r);
    TextLayout layout;
    layout.pixelSize = r.pixelSize;
    layout.firstLineHeight = m.fontHeight;
    layout.ascent = m.ascent;
    layout.lineHeight = std::round(m.fontHeight * r.lineSpacing);
    if (brokeWord) *brokeWord = false;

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

    // Greedy line filling over groups of atoms that no line may break between.
    std::vector<std::vector<Atom>> lines(1);
    float x = 0;
    bool wrap = r.maxWidth > 0;
    for (size_t k = 0; k < atoms.size();) {
        if (atoms[k].newline) {
            lines.emplace_back();
            x = 0;
            ++k;
            continue;
        }
        size_t end = k + 1;
        float groupWidth = atoms[k].width;
        while (end < atoms.size() && atoms[end].noBreakBefore) groupWidth += atoms[end++].width;
        // A group wider than any line breaks inside after all, atom by atom.
        if (wrap && groupWidth > r.maxWidth + 0.5f) end = k + 1, groupWidth = atoms[k].width;
        const Atom& a = atoms[k];
        bool overflows = x + groupWidth > r.maxWidth + 0.5f;
        // Near the edge the summed estimate may be off by about a pixel per word: measure.
        const float slack = 1.0f + static_cast<float>(lines.back().size() + (end - k));
        if (wrap && !overflows && !a.space && !lines.back().empty() && x + groupWidth > r.maxWidth - slack)
            overflows = DrawnWidth(lines.back(), atoms, k, end, m) > r.maxWidth + 0.5f;
        if (wrap && !a.space && overflows) {
            if (!lines.back().empty()) {
                lines.emplace_back();
                x = 0;
            }
            if (a.width > r.maxWidth && a.sprite < 0) {
                auto parts = SplitAtom(a, r.maxWidth, m);
                if (brokeWord && parts.size() > 1) *brokeWord = true;
                for (size_t p = 0; p < parts.size(); ++p) {
                    if (p > 0) {
                        lines.emplace_back();
                        x = 0;
                    }
                    lines.back().push_back(parts[p]);
                    x += parts[p].width;
                }
                k = end;
                continue;
            }
        }
        if (a.space && lines.back().empty() && lines.size() > 1 && wrap) {
            ++k;
            continue;  // no leading space after a wrap
        }
        for (; k < end; ++k) {
            lines.back().push_back(atoms[k]);
            x += atoms[k].width;
        }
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

bool WithinBox(const TextLayout& layout, const TextLayoutRequest& r) {
    bool narrowEnough = r.boxWidth <= 0 || layout.width <= r.boxWidth + 0.5f;
    bool lowEnough = r.boxHeight <= 0 || layout.lines.size() <= 1 || layout.height <= r.boxHeight + 0.5f;
    return narrowEnough && lowEnough;
}

TextLayout AtSize(const TextLayoutRequest& r, int pixelSize, bool wrapped, bool* brokeWord = nullptr) {
    TextLayoutRequest sized = r;
    sized.pixelSize = pixelSize;
    if (!wrapped) sized.maxWidth = 0;
    return LayoutOnce(sized, brokeWord);
}

}  // namespace

TextLayout LayoutText(const TextLayoutRequest& r) {
    int floor = std::max(1, r.minPixelSize);
    if (r.minPixelSize <= 0 || floor >= r.pixelSize) return LayoutOnce(r);

    // On its own lines first: the largest size whose unwrapped text fits the box. The width
    // shrinks about in step with the size, so the search starts near the answer.
    TextLayout whole = AtSize(r, r.pixelSize, false);
    if (WithinBox(whole, r)) return whole;
    float ratio = 1;
    if (r.boxWidth > 0 && whole.width > r.boxWidth) ratio = std::min(ratio, r.boxWidth / whole.width);
    if (r.boxHeight > 0 && whole.lines.size() > 1 && whole.height > r.boxHeight)
        ratio = std::min(ratio, r.boxHeight / whole.height);
    int start = std::clamp(static_cast<int>(r.pixelSize * ratio) + 1, floor, r.pixelSize - 1);
    for (int size = start; size >= floor; --size) {
        TextLayout shrunk = AtSize(r, size, false);
        if (WithinBox(shrunk, r)) return shrunk;
    }
    if (r.maxWidth <= 0) return AtSize(r, floor, false);

    // Then wrapped: the largest size whose lines keep every word whole and fit the box.
    for (int size = r.pixelSize; size > floor; --size) {
        bool brokeWord = false;
        TextLayout wrapped = AtSize(r, size, true, &brokeWord);
        if (!brokeWord && WithinBox(wrapped, r)) return wrapped;
    }
    return AtSize(r, floor, true);
}

}  // namespace platform
