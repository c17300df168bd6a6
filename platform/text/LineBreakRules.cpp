#include "platform/text/LineBreakRules.h"

#include <algorithm>
#include <iterator>

namespace platform {

namespace {

// Sorted, so a lookup is a binary search.
// clang-format off
constexpr char32_t NO_START[] = {
    U'!', U')', U',', U'.', U':', U';', U'?', U']', U'}',
    0x00B0,                                  // °
    0x00BB,                                  // »
    0x2010, 0x2013,                          // ‐ –
    0x2019, 0x201D,                          // ’ ”
    0x2025, 0x2026, 0x2027,                  // ‥ … ‧
    0x2030, 0x2032, 0x2033,                  // ‰ ′ ″
    0x203C, 0x2047, 0x2048, 0x2049,          // ‼ ⁇ ⁈ ⁉
    0x2103,                                  // ℃
    0x3001, 0x3002, 0x3005,                  // 、 。 々
    0x3009, 0x300B, 0x300D, 0x300F, 0x3011,  // 〉 》 」 』 】
    0x3015, 0x3017, 0x3019, 0x301B,          // 〕 〗 〙 〛
    0x301C, 0x301E, 0x301F,                  // 〜 〞 〟
    0x303B,                                  // 〻
    0x3041, 0x3043, 0x3045, 0x3047, 0x3049,  // ぁ ぃ ぅ ぇ ぉ
    0x3063, 0x3083, 0x3085, 0x3087, 0x308E,  // っ ゃ ゅ ょ ゎ
    0x3095, 0x3096,                          // ゕ ゖ
    0x309D, 0x309E,                          // ゝ ゞ
    0x30A0,                                  // ゠
    0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9,  // ァ ィ ゥ ェ ォ
    0x30C3, 0x30E3, 0x30E5, 0x30E7, 0x30EE,  // ッ ャ ュ ョ ヮ
    0x30F5, 0x30F6,                          // ヵ ヶ
    0x30FB, 0x30FC, 0x30FD, 0x30FE,          // ・ ー ヽ ヾ
    0xFE50, 0xFE51, 0xFE52, 0xFE54, 0xFE55, 0xFE56, 0xFE57,  // small forms ﹐﹑﹒﹔﹕﹖﹗
    0xFF01, 0xFF05, 0xFF09, 0xFF0C, 0xFF0E,  // ！ ％ ） ， ．
    0xFF1A, 0xFF1B, 0xFF1F,                  // ： ； ？
    0xFF3D, 0xFF5D, 0xFF5E, 0xFF60,          // ］ ｝ ～ ｠
    0xFF61, 0xFF63, 0xFF64, 0xFF65,          // ｡ ｣ ､ ･
    0xFF67, 0xFF68, 0xFF69, 0xFF6A, 0xFF6B, 0xFF6C, 0xFF6D, 0xFF6E, 0xFF6F,  // ｧ … ｯ
    0xFF70,                                  // ｰ
};

constexpr char32_t NO_END[] = {
    U'(', U'[', U'{',
    0x00AB,                                  // «
    0x2018, 0x201C,                          // ‘ “
    0x3008, 0x300A, 0x300C, 0x300E, 0x3010,  // 〈 《 「 『 【
    0x3014, 0x3016, 0x3018, 0x301A,          // 〔 〖 〘 〚
    0x301D,                                  // 〝
    0xFF03, 0xFF04, 0xFF08,                  // ＃ ＄ （
    0xFF3B, 0xFF5B, 0xFF5F, 0xFF62,          // ［ ｛ ｟ ｢
    0xFFE1, 0xFFE5,                          // ￡ ￥
};
// clang-format on

static_assert(std::is_sorted(std::begin(NO_START), std::end(NO_START)));
static_assert(std::is_sorted(std::begin(NO_END), std::end(NO_END)));

template <size_t N>
bool In(const char32_t (&table)[N], char32_t c) {
    return std::binary_search(std::begin(table), std::end(table), c);
}

}  // namespace

bool ForbiddenAtLineStart(char32_t c) {
    // Small katakana for Ainu (ㇰ..ㇿ).
    return In(NO_START, c) || (c >= 0x31F0 && c <= 0x31FF);
}

bool ForbiddenAtLineEnd(char32_t c) {
    return In(NO_END, c);
}

bool NoBreakBetween(char32_t before, char32_t after) {
    if (ForbiddenAtLineEnd(before) || ForbiddenAtLineStart(after)) return true;
    return before == after && (before == 0x2014 || before == 0x2015);  // —— and ―― stay whole
}

}  // namespace platform
