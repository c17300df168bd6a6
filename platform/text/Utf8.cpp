#include "platform/text/Utf8.h"

namespace platform::utf8 {

namespace {
constexpr char32_t REPLACEMENT = 0xFFFD;
bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}
}  // namespace

char32_t Next(std::string_view s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (length == 1) {
        ++i;
        return c;
    }
    if (length == 0 || i + length > s.size()) {  // a stray or cut-off byte
        ++i;
        return REPLACEMENT;
    }
    char32_t cp = c & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        unsigned char next = static_cast<unsigned char>(s[i + k]);
        if (!IsContinuation(next)) {
            ++i;
            return REPLACEMENT;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    // Overlong forms and surrogates are not valid UTF-8.
    static constexpr char32_t MIN_FOR_LENGTH[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < MIN_FOR_LENGTH[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return REPLACEMENT;
    }
    i += length;
    return cp;
}

size_t NextBoundary(std::string_view s, size_t i) {
    if (i >= s.size()) return s.size();
    Next(s, i);
    return i;
}

size_t PreviousBoundary(std::string_view s, size_t i) {
    if (i > s.size()) i = s.size();
    if (i == 0) return 0;
    // Step back over up to three continuation bytes, then check the sequence really ends at i.
    size_t start = i - 1;
    while (start > 0 && i - start < 4 && IsContinuation(static_cast<unsigned char>(s[start]))) --start;
    size_t probe = start;
    Next(s, probe);
    return probe == i ? start : i - 1;
}

size_t Utf16Length(std::string_view s) {
    size_t units = 0;
    for (size_t i = 0; i < s.size();) units += Next(s, i) >= 0x10000 ? 2 : 1;
    return units;
}

std::string_view PrefixWithinUtf16(std::string_view s, size_t limit) {
    size_t units = 0, i = 0;
    while (i < s.size()) {
        size_t at = i;
        size_t add = Next(s, i) >= 0x10000 ? 2 : 1;
        if (units + add > limit) return s.substr(0, at);
        units += add;
    }
    return s;
}

void Append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string Sanitize(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) Append(out, Next(s, i));
    return out;
}

}  // namespace platform::utf8
