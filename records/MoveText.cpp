// The compact move text for the clipboard, in the usual Gomoku notation: "h8 i9 j10", columns
// a-o from the left, rows 1-15 from the bottom of the picture. That is our crossing (x, y)
// directly: column letter 'a' + x, row number y + 1.
#include <cctype>

#include "records/FormatText.h"
#include "records/RecordBuilder.h"
#include "records/RecordFormats.h"

namespace records {
namespace {

bool IsSeparator(char c) {
    return std::isspace(static_cast<unsigned char>(c)) || c == ',' || c == ';';
}

}  // namespace

std::string WriteMoveText(const MatchRecord& record) {
    std::string out;
    for (const Move& m : record.moves) {
        if (!out.empty()) out += ' ';
        out += static_cast<char>('a' + m.x);
        out += std::to_string(m.y + 1);
    }
    return out;
}

// Moves may stand apart ("h8 i9", "h8, i9") or run together ("h8i9j10"): a letter always
// starts the next move, so the text splits without separators. Uppercase letters are read too.
ImportResult ReadMoveText(std::string_view text) {
    text = SkipByteOrderMark(text);
    RecordBuilder builder;
    size_t pos = 0;
    while (pos < text.size() && !builder.Failed()) {
        if (IsSeparator(text[pos])) {
            ++pos;
            continue;
        }
        size_t start = pos;
        char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(text[pos])));
        size_t digits = 0;
        while (start + 1 + digits < text.size() && digits < 3 &&
               std::isdigit(static_cast<unsigned char>(text[start + 1 + digits])))
            ++digits;
        if (letter < 'a' || letter > 'z' || digits == 0) {
            size_t end = start;
            while (end < text.size() && !IsSeparator(text[end])) ++end;
            builder.Fail("\"" + Excerpt(text.substr(start, end - start)) + "\" at character " +
                         std::to_string(start + 1) + " is not a move such as h8");
            break;
        }
        pos = start + 1 + digits;
        std::string_view asWritten = text.substr(start, pos - start);
        int row = *ParseInt(text.substr(start + 1, digits));
        builder.Play({letter - 'a', row - 1}, asWritten);
    }
    if (builder.MoveCount() == 0 && !builder.Failed()) return {std::nullopt, "the text holds no moves"};
    return builder.Finish();
}

}  // namespace records
