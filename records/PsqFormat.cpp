// Gomocup's .psq, as Piskvork saves it: a header line "Piskvorky 15x15, 11:11, 0", one move
// per line "x,y,time_ms" with 1-based coordinates counted from the top-left corner, then
// lines of other information (the brains' file names, "-1", ...). Our crossing (0, 0) is the
// bottom-left one, so the row turns over: psq y = 15 - y.
#include <cctype>

#include "records/FormatText.h"
#include "records/RecordBuilder.h"
#include "records/RecordFormats.h"

namespace records {
namespace {

struct PsqLine {
    enum Kind { Move, Info, Broken } kind = Info;
    int x = 0, y = 0;
};

// "x,y" or "x,y,time" (the time and anything after it are not needed). A line that starts
// like a move but is not one was cut off or damaged; anything else is information.
PsqLine ClassifyLine(std::string_view line) {
    size_t comma = line.find(',');
    bool numeric = !line.empty() && (std::isdigit(static_cast<unsigned char>(line[0])) ||
                                     (line.size() > 1 && (line[0] == '-' || line[0] == '+') &&
                                      std::isdigit(static_cast<unsigned char>(line[1]))));
    if (!numeric || comma == std::string_view::npos) return {PsqLine::Info};
    std::string_view rest = line.substr(comma + 1);
    size_t second = rest.find(',');
    auto x = ParseInt(Trim(line.substr(0, comma)));
    auto y = ParseInt(Trim(rest.substr(0, second)));
    if (!x || !y) return {PsqLine::Broken};
    if (second != std::string_view::npos) {
        std::string_view time = rest.substr(second + 1);
        if (!ParseInt(Trim(time.substr(0, time.find(','))))) return {PsqLine::Broken};
    }
    return {PsqLine::Move, *x, *y};
}

// The board size of a header such as "Piskvorky 15x15, 11:11, 0" (nullopt when it names none).
std::optional<std::pair<int, int>> HeaderSize(std::string_view header) {
    for (size_t i = 0; i < header.size(); ++i) {
        if (header[i] != 'x' && header[i] != 'X') continue;
        size_t a = i, b = i + 1;
        while (a > 0 && std::isdigit(static_cast<unsigned char>(header[a - 1]))) --a;
        while (b < header.size() && std::isdigit(static_cast<unsigned char>(header[b]))) ++b;
        if (a == i || b == i + 1) continue;
        auto w = ParseInt(header.substr(a, i - a)), h = ParseInt(header.substr(i + 1, b - i - 1));
        if (w && h) return std::make_pair(*w, *h);
    }
    return std::nullopt;
}

bool IsHeader(std::string_view line) {
    std::string lower;
    for (char c : line.substr(0, 9)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "piskvorky" || HeaderSize(line.substr(0, line.find(','))).has_value();
}

// A name line we write must not read back as a move.
bool SafeInfoLine(const std::string& name) {
    return !name.empty() && ClassifyLine(name).kind == PsqLine::Info && !ParseInt(name);
}

}  // namespace

std::string WritePsq(const MatchRecord& record) {
    std::string out = "Piskvorky 15x15, 11:11, 0\r\n";
    for (const Move& m : record.moves)
        out += std::to_string(m.x + 1) + "," + std::to_string(BOARD_SIZE - m.y) + ",0\r\n";
    // The players' names where Piskvork keeps the brains' names.
    std::string first = CleanName(record.firstMoverName), second = CleanName(record.secondMoverName);
    if (SafeInfoLine(first) && SafeInfoLine(second)) out += first + "\r\n" + second + "\r\n";
    return out;
}

ImportResult ReadPsq(std::string_view text) {
    std::vector<std::string_view> lines = SplitLines(SkipByteOrderMark(text));
    size_t i = 0;
    auto nextLine = [&]() -> std::optional<std::string_view> {
        while (i < lines.size()) {
            std::string_view line = Trim(lines[i++]);
            if (!line.empty()) return line;
        }
        return std::nullopt;
    };
    std::optional<std::string_view> first = nextLine();
    if (!first) return {std::nullopt, "the file is empty"};
    if (IsHeader(*first)) {
        if (auto size = HeaderSize(*first); size && (size->first != BOARD_SIZE || size->second != BOARD_SIZE))
            return {std::nullopt, "the record is for a " + std::to_string(size->first) + "x" +
                                      std::to_string(size->second) +
                                      " board; only 15x15 records can be opened"};
    } else if (ClassifyLine(*first).kind == PsqLine::Info) {
        return {std::nullopt, "not a .psq record: it starts with \"" + Excerpt(*first) + "\""};
    } else {
        --i;  // no header: the first line is already a move
    }

    RecordBuilder builder;
    std::vector<std::string> info;
    while (auto line = nextLine()) {
        PsqLine parsed = ClassifyLine(*line);
        if (parsed.kind == PsqLine::Info) {
            info.emplace_back(*line);
            while (auto more = nextLine()) info.emplace_back(*more);
            break;
        }
        if (parsed.kind == PsqLine::Broken) {
            builder.Fail("line " + std::to_string(i) + " is not a move: \"" + Excerpt(*line) + "\"");
            break;
        }
        std::string asWritten = std::to_string(parsed.x) + "," + std::to_string(parsed.y);
        if (!builder.Play({parsed.x - 1, BOARD_SIZE - parsed.y}, asWritten)) break;
    }
    // The first two lines of information name the players (Piskvork: the brains' files).
    std::vector<std::string> names;
    for (const std::string& line : info)
        if (names.size() < 2 && !ParseInt(line)) names.push_back(CleanName(line));
    if (names.size() == 2) {
        builder.Record().firstMoverName = names[0];
        builder.Record().secondMoverName = names[1];
    }
    return builder.Finish();
}

}  // namespace records
