// SGF (FF[4], GM[4] for Gomoku): "(;FF[4]GM[4]SZ[15]PB[..]PW[..];B[hh];W[hi]...)". A point is
// two letters, column then row, "aa" the top-left crossing; our crossing (0, 0) is the
// bottom-left one, so the row turns over: sgf row = 14 - y. Readers take the main line of a
// variation tree (the first branch at every fork) and the first game of a collection.
#include <cctype>
#include <chrono>
#include <cstdio>

#include "records/FormatText.h"
#include "records/RecordBuilder.h"
#include "records/RecordFormats.h"

namespace records {
namespace {

struct Property {
    std::string id;
    std::vector<std::string> values;
};
using Node = std::vector<Property>;

struct MainLine {
    std::vector<Node> nodes;
    std::string error;  // a syntax fault; the nodes before it were read whole
};

// SGF text values: "\" escapes the next character, "\" before a line break removes it.
std::string Unescape(std::string_view raw) {
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\' || i + 1 == raw.size()) {
            out += raw[i];
            continue;
        }
        char next = raw[++i];
        if (next == '\n' || next == '\r') {
            if (i + 1 < raw.size() && (raw[i + 1] == '\n' || raw[i + 1] == '\r') && raw[i + 1] != next) ++i;
            continue;
        }
        out += next;
    }
    return out;
}

// Old files (FF[3] and before) wrote identifiers with lowercase letters that do not count
// ("GaMe" is GM); an identifier written all in lowercase ("sz") means its uppercase form.
std::string PropertyId(std::string_view raw) {
    std::string upper;
    for (char c : raw)
        if (std::isupper(static_cast<unsigned char>(c))) upper += c;
    if (!upper.empty()) return upper;
    for (char c : raw) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// Reads the first game tree, keeping only the nodes of its main line.
MainLine ReadMainLine(std::string_view text) {
    MainLine result;
    size_t pos = 0;
    auto skipBlank = [&] {
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    };
    skipBlank();
    if (pos >= text.size() || text[pos] != '(') {
        result.error = "not an SGF record: it does not start with \"(\"";
        return result;
    }
    int depth = 0;
    bool onMain = true;
    bool inNode = false;
    while (true) {
        skipBlank();
        if (pos >= text.size()) {
            result.error = "the SGF record is cut off before its closing \")\"";
            return result;
        }
        char c = text[pos];
        if (c == '(') {
            ++pos;
            ++depth;
            inNode = false;
        } else if (c == ')') {
            ++pos;
            --depth;
            onMain = false;  // the main line ends at its first leaf; siblings are only skipped
            inNode = false;
            if (depth == 0) return result;
        } else if (c == ';') {
            ++pos;
            inNode = true;
            if (onMain) result.nodes.emplace_back();
        } else if (std::isalpha(static_cast<unsigned char>(c))) {
            size_t start = pos;
            while (pos < text.size() && std::isalpha(static_cast<unsigned char>(text[pos]))) ++pos;
            std::string id = PropertyId(text.substr(start, pos - start));
            if (!inNode) {
                result.error = "the SGF property " + id + " stands outside a node";
                return result;
            }
            Property property{id, {}};
            while (true) {
                skipBlank();
                if (pos >= text.size() || text[pos] != '[') break;
                size_t end = ++pos;
                while (end < text.size() && text[end] != ']') end += text[end] == '\\' ? 2 : 1;
                if (end >= text.size()) {
                    result.error = "the SGF record is cut off inside the value of " + id;
                    return result;
                }
                property.values.push_back(Unescape(text.substr(pos, end - pos)));
                pos = end + 1;
            }
            if (property.values.empty()) {
                result.error = "the SGF property " + id + " has no value";
                return result;
            }
            if (onMain) result.nodes.back().push_back(std::move(property));
        } else {
            result.error = "the SGF record has an unexpected \"" + Excerpt(text.substr(pos, 1)) +
                           "\" at byte " + std::to_string(pos + 1);
            return result;
        }
    }
}

const std::string* FirstValue(const Node& node, std::string_view id) {
    for (const Property& p : node)
        if (p.id == id) return &p.values.front();
    return nullptr;
}

Outcome OutcomeOf(std::string_view result) {
    std::string upper;
    for (char c : Trim(result)) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper.rfind("B+", 0) == 0) return Outcome::FirstMoverWins;
    if (upper.rfind("W+", 0) == 0) return Outcome::SecondMoverWins;
    if (upper == "0" || upper == "DRAW" || upper == "D" || upper == "JIGO") return Outcome::Draw;
    return Outcome::Unfinished;
}

// "YYYY-MM-DD" (the first date of DT) as UTC midnight, or 0.
std::int64_t DateOf(std::string_view dt) {
    auto year = ParseInt(dt.substr(0, 4)), month = ParseInt(dt.substr(5, 2)), day = ParseInt(dt.substr(8, 2));
    if (dt.size() < 10 || dt[4] != '-' || dt[7] != '-' || !year || !month || !day) return 0;
    std::chrono::year_month_day date{std::chrono::year(*year), std::chrono::month(unsigned(*month)),
                                     std::chrono::day(unsigned(*day))};
    if (!date.ok()) return 0;
    return std::chrono::sys_days(date).time_since_epoch() / std::chrono::seconds(1);
}

std::string EscapeText(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == ']') out += '\\';
        out += c;
    }
    return out;
}

bool IsPass(std::string_view point) {
    return point.empty() || point == "tt";
}

}  // namespace

std::string WriteSgf(const MatchRecord& record) {
    std::string out = "(;FF[4]GM[4]SZ[15]CA[UTF-8]AP[Gomoku:1.0]";
    if (!record.firstMoverName.empty()) out += "PB[" + EscapeText(CleanName(record.firstMoverName)) + "]";
    if (!record.secondMoverName.empty()) out += "PW[" + EscapeText(CleanName(record.secondMoverName)) + "]";
    if (record.unixTime > 0) {
        std::chrono::year_month_day date{std::chrono::floor<std::chrono::days>(
            std::chrono::sys_seconds(std::chrono::seconds(record.unixTime)))};
        char text[16];
        std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(date.year()), unsigned(date.month()),
                      unsigned(date.day()));
        out += std::string("DT[") + text + "]";
    }
    switch (record.outcome) {
        case Outcome::FirstMoverWins:
            out += "RE[B+]";
            break;
        case Outcome::SecondMoverWins:
            out += "RE[W+]";
            break;
        case Outcome::Draw:
            out += "RE[0]";
            break;
        case Outcome::Unfinished:
            break;
    }
    for (size_t i = 0; i < record.moves.size(); ++i) {
        const Move& m = record.moves[i];
        if (i % 10 == 0) out += "\n";
        out += i % 2 == 0 ? ";B[" : ";W[";
        out += static_cast<char>('a' + m.x);
        out += static_cast<char>('a' + (BOARD_SIZE - 1 - m.y));
        out += "]";
    }
    out += ")\n";
    return out;
}

ImportResult ReadSgf(std::string_view text) {
    MainLine line = ReadMainLine(SkipByteOrderMark(text));
    if (line.nodes.empty())
        return {std::nullopt, line.error.empty() ? "the SGF record holds no moves" : line.error};

    RecordBuilder builder;
    MatchRecord& record = builder.Record();
    Outcome stated = Outcome::Unfinished;
    bool haveNames[2] = {false, false};
    bool haveResult = false, haveDate = false;
    for (size_t n = 0; n < line.nodes.size() && !builder.Failed(); ++n) {
        const Node& node = line.nodes[n];
        if (const std::string* gm = FirstValue(node, "GM"); gm && Trim(*gm) != "4")
            return {std::nullopt,
                    "not a Gomoku record: the SGF game is GM[" + Excerpt(*gm) + "] (Gomoku is GM[4])"};
        if (const std::string* sz = FirstValue(node, "SZ")) {
            std::string_view size = Trim(*sz);
            if (size != "15" && size != "15:15")
                return {std::nullopt, "the record is for a board of size " + Excerpt(size) +
                                          "; only 15x15 records can be opened"};
        }
        if (const std::string* pb = FirstValue(node, "PB"); pb && !haveNames[0])
            record.firstMoverName = CleanName(*pb), haveNames[0] = true;
        if (const std::string* pw = FirstValue(node, "PW"); pw && !haveNames[1])
            record.secondMoverName = CleanName(*pw), haveNames[1] = true;
        if (const std::string* re = FirstValue(node, "RE"); re && !haveResult)
            stated = OutcomeOf(*re), haveResult = true;
        if (const std::string* dt = FirstValue(node, "DT"); dt && !haveDate)
            record.unixTime = DateOf(Trim(*dt)), haveDate = true;

        const std::string* black = FirstValue(node, "B");
        const std::string* white = FirstValue(node, "W");
        size_t number = builder.MoveCount() + 1;
        if (FirstValue(node, "AB") || FirstValue(node, "AW") || FirstValue(node, "AE")) {
            builder.Fail("the SGF record sets up stones (AB/AW/AE) before move " + std::to_string(number) +
                         "; only played moves can be opened");
            break;
        }
        if (!black && !white) continue;
        if (black && white) {
            builder.Fail("move " + std::to_string(number) + " gives both a black and a white stone");
            break;
        }
        bool blackToPlay = number % 2 == 1;
        std::string_view point = Trim(black ? *black : *white);
        if (IsPass(point)) {
            bool movesFollow = false;
            for (size_t later = n + 1; later < line.nodes.size(); ++later)
                movesFollow |= FirstValue(line.nodes[later], "B") || FirstValue(line.nodes[later], "W");
            if (movesFollow)
                builder.Fail("move " + std::to_string(number) +
                             " is a pass, which Gomoku does not have; the record stops before it");
            break;
        }
        std::string asWritten = std::string(black ? "B[" : "W[") + Excerpt(point) + "]";
        if ((black != nullptr) != blackToPlay) {
            builder.Fail(DescribeMove(number, asWritten) + " is " + (black ? "Black's" : "White's") +
                         ", but " + (blackToPlay ? "Black" : "White") + " is to play");
            break;
        }
        if (point.size() != 2 || !std::isalpha(static_cast<unsigned char>(point[0])) ||
            !std::isalpha(static_cast<unsigned char>(point[1]))) {
            builder.Fail(DescribeMove(number, asWritten) + " is not a point of the board");
            break;
        }
        // Uppercase letters name columns and rows past 26 (FF[4]): off this board.
        auto index = [](char c) {
            return std::islower(static_cast<unsigned char>(c)) ? c - 'a' : 26 + (c - 'A');
        };
        if (!builder.Play({index(point[0]), BOARD_SIZE - 1 - index(point[1])}, asWritten)) break;
    }
    if (!line.error.empty()) builder.Fail(line.error);
    return builder.Finish(stated);
}

}  // namespace records
