#include "platform/text/RichText.h"

#include <cctype>
#include <charconv>

namespace platform {

namespace {

struct NamedEntry {
    const char* name;
    Color color;
};

// The names and values UI frameworks commonly accept in colour tags.
constexpr NamedEntry NAMED_COLORS[] = {
    {"aqua", Color::FromBytes(0, 255, 255)},        {"black", Color::FromBytes(0, 0, 0)},
    {"blue", Color::FromBytes(0, 0, 255)},          {"brown", Color::FromBytes(165, 42, 42)},
    {"cyan", Color::FromBytes(0, 255, 255)},        {"darkblue", Color::FromBytes(0, 0, 160)},
    {"fuchsia", Color::FromBytes(255, 0, 255)},     {"green", Color::FromBytes(0, 128, 0)},
    {"grey", Color::FromBytes(128, 128, 128)},      {"gray", Color::FromBytes(128, 128, 128)},
    {"lightblue", Color::FromBytes(173, 216, 230)}, {"lime", Color::FromBytes(0, 255, 0)},
    {"magenta", Color::FromBytes(255, 0, 255)},     {"maroon", Color::FromBytes(128, 0, 0)},
    {"navy", Color::FromBytes(0, 0, 128)},          {"olive", Color::FromBytes(128, 128, 0)},
    {"orange", Color::FromBytes(255, 165, 0)},      {"purple", Color::FromBytes(128, 0, 128)},
    {"red", Color::FromBytes(255, 0, 0)},           {"silver", Color::FromBytes(192, 192, 192)},
    {"teal", Color::FromBytes(0, 128, 128)},        {"white", Color::FromBytes(255, 255, 255)},
    {"yellow", Color::FromBytes(255, 255, 0)},
};

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

enum class TagKind { Color, CloseColor, Bold, CloseBold, Italic, CloseItalic, Sprite, NoParse };

constexpr std::string_view NOPARSE_OPEN = "<noparse>";
constexpr std::string_view NOPARSE_CLOSE = "</noparse>";

// Position of the next "</noparse>" (any case) at or after `from`, or npos.
size_t FindNoParseClose(std::string_view text, size_t from) {
    for (size_t at = text.find('<', from); at != std::string_view::npos; at = text.find('<', at + 1))
        if (EqualsIgnoreCase(text.substr(at, NOPARSE_CLOSE.size()), NOPARSE_CLOSE)) return at;
    return std::string_view::npos;
}

struct Tag {
    TagKind kind;
    Color color;
    int sprite = -1;
};

// The tag between a pair of angle brackets, or nothing when it is not one of ours.
std::optional<Tag> ReadTag(std::string_view inner) {
    auto is = [&](std::string_view name) { return EqualsIgnoreCase(inner, name); };
    if (is("b")) return Tag{TagKind::Bold, {}};
    if (is("/b")) return Tag{TagKind::CloseBold, {}};
    if (is("i")) return Tag{TagKind::Italic, {}};
    if (is("/i")) return Tag{TagKind::CloseItalic, {}};
    if (is("/color")) return Tag{TagKind::CloseColor, {}};
    if (is("noparse")) return Tag{TagKind::NoParse, {}};
    auto eq = inner.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    std::string_view name = inner.substr(0, eq), value = Unquote(inner.substr(eq + 1));
    if (EqualsIgnoreCase(name, "color")) {
        auto c = !value.empty() && value[0] == '#' ? ParseHexColor(value) : NamedColor(value);
        if (c) return Tag{TagKind::Color, *c};
        return std::nullopt;
    }
    if (EqualsIgnoreCase(name, "sprite")) {
        int n = -1;
        auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        if (ec == std::errc() && ptr == value.data() + value.size() && n >= 0)
            return Tag{TagKind::Sprite, {}, n};
    }
    return std::nullopt;
}

}  // namespace

std::optional<Color> NamedColor(std::string_view name) {
    for (const auto& entry : NAMED_COLORS)
        if (EqualsIgnoreCase(name, entry.name)) return entry.color;
    return std::nullopt;
}

std::optional<Color> ParseHexColor(std::string_view hex) {
    if (hex.empty() || hex[0] != '#' || (hex.size() != 7 && hex.size() != 9)) return std::nullopt;
    int bytes[4] = {0, 0, 0, 255};
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        int hi = HexDigit(hex[i + 1]), lo = HexDigit(hex[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes[i / 2] = hi * 16 + lo;
    }
    return Color::FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
}

std::string EscapeRichText(std::string_view text) {
    // Inside <noparse> only "</noparse>" is special. A literal one is written between two
    // regions, where the parser leaves a closing tag that closes nothing as it stands.
    std::string out(NOPARSE_OPEN);
    size_t from = 0;
    for (size_t at = FindNoParseClose(text, 0); at != std::string_view::npos;
         at = FindNoParseClose(text, from)) {
        out.append(text.substr(from, at - from));
        out.append(NOPARSE_CLOSE);
        out.append(text.substr(at, NOPARSE_CLOSE.size()));
        out.append(NOPARSE_OPEN);
        from = at + NOPARSE_CLOSE.size();
    }
    out.append(text.substr(from));
    out.append(NOPARSE_CLOSE);
    return out;
}

std::vector<TextSpan> ParseRichText(std::string_view text, bool bold) {
    std::vector<TextSpan> spans;
    std::vector<Color> colors;
    int boldDepth = 0, italicDepth = 0;
    std::string pending;
    auto flush = [&] {
        if (pending.empty()) return;
        TextSpan span{std::move(pending), colors.empty() ? std::nullopt : std::optional(colors.back()),
                      bold || boldDepth > 0};
        // Adjacent text of the same style is one span.
        if (!spans.empty() && spans.back().sprite < 0 && spans.back().color == span.color &&
            spans.back().bold == span.bold)
            spans.back().text += span.text;
        else
            spans.push_back(std::move(span));
        pending.clear();
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            size_t close = text.find('>', i + 1);
            size_t nextOpen = text.find('<', i + 1);
            if (close != std::string_view::npos && (nextOpen == std::string_view::npos || close < nextOpen)) {
                std::optional<Tag> tag = ReadTag(text.substr(i + 1, close - i - 1));
                bool applies = tag.has_value();
                if (tag && tag->kind == TagKind::CloseColor) applies = !colors.empty();
                if (tag && tag->kind == TagKind::CloseBold) applies = boldDepth > 0;
                if (tag && tag->kind == TagKind::CloseItalic) applies = italicDepth > 0;
                if (applies) {
                    flush();
                    switch (tag->kind) {
                        case TagKind::Color:
                            colors.push_back(tag->color);
                            break;
                        case TagKind::CloseColor:
                            colors.pop_back();
                            break;
                        case TagKind::Bold:
                            ++boldDepth;
                            break;
                        case TagKind::CloseBold:
                            --boldDepth;
                            break;
                        case TagKind::Italic:
                            ++italicDepth;
                            break;
                        case TagKind::CloseItalic:
                            --italicDepth;
                            break;
                        case TagKind::NoParse: {
                            // Everything up to the closing tag (or the end) is plain text.
                            size_t end = FindNoParseClose(text, close + 1);
                            pending +=
                                text.substr(close + 1, end == std::string_view::npos ? end : end - close - 1);
                            i = end == std::string_view::npos ? text.size() : end + NOPARSE_CLOSE.size();
                            continue;
                        }
                        case TagKind::Sprite: {
                            TextSpan s;
                            s.color = colors.empty() ? std::nullopt : std::optional(colors.back());
                            s.bold = bold || boldDepth > 0;
                            s.sprite = tag->sprite;
                            spans.push_back(std::move(s));
                            break;
                        }
                    }
                    i = close + 1;
                    continue;
                }
            }
        }
        pending += text[i++];
    }
    flush();
    return spans;
}

}  // namespace platform
