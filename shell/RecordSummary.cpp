#include "shell/RecordSummary.h"

#include <cstdio>
#include <ctime>

namespace {

// Marks a text key (the language-file test finds keys by this name).
constexpr const char* TextKey(const char* key) {
    return key;
}

const char* ModeKey(records::Mode mode) {
    switch (mode) {
        case records::Mode::SinglePlayer:
            return TextKey("records_mode_single");
        case records::Mode::TwoPlayer:
            return TextKey("records_mode_two");
        case records::Mode::Online:
            return TextKey("records_mode_online");
        case records::Mode::Imported:
            break;
    }
    return TextKey("records_mode_imported");
}

// Imports have no local player: the result is told by colour (the first mover plays Black).
const char* ColourResultKey(records::Outcome outcome) {
    switch (outcome) {
        case records::Outcome::FirstMoverWins:
            return TextKey("records_result_black");
        case records::Outcome::SecondMoverWins:
            return TextKey("records_result_white");
        case records::Outcome::Draw:
            return TextKey("records_result_draw");
        case records::Outcome::Unfinished:
            break;
    }
    return TextKey("records_result_unfinished");
}

// Names go into the look-up as arguments, where a '|' would start another one.
std::string NameOr(const std::string& name, const std::string& fallback) {
    std::string out = name.empty() ? fallback : name;
    for (char& c : out)
        if (c == '|') c = '/';
    return out;
}

}  // namespace

std::string RecordSummary::FormatDate(std::int64_t unixTime) {
    std::time_t t = static_cast<std::time_t>(unixTime);
    std::tm local{};
    if (!localtime_r(&t, &local)) return "";
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min);
    return text;
}

RecordSummary RecordSummary::Of(const records::MatchRecord& record, const Lookup& lookup) {
    RecordSummary s;
    const bool imported = record.mode == records::Mode::Imported;
    const bool decided = record.outcome == records::Outcome::FirstMoverWins ||
                         record.outcome == records::Outcome::SecondMoverWins;
    if (imported || !decided) {
        s.result = lookup(ColourResultKey(record.outcome));
    } else {
        bool firstWon = record.outcome == records::Outcome::FirstMoverWins;
        s.localWon = firstWon == record.playerMovedFirst;
        s.localLost = !s.localWon;
        s.result = lookup(s.localWon ? TextKey("records_result_won") : TextKey("records_result_lost"));
    }

    const std::string& other = record.playerMovedFirst ? record.secondMoverName : record.firstMoverName;
    const std::string unknown = "?";
    if (imported || record.mode == records::Mode::TwoPlayer)
        s.opponent =
            lookup(std::string(TextKey("records_versus")) + "|" + NameOr(record.firstMoverName, unknown) +
                   "|" + NameOr(record.secondMoverName, unknown));
    else
        s.opponent = NameOr(other, unknown);

    std::string mode = lookup(ModeKey(record.mode));
    if (record.mode == records::Mode::SinglePlayer && record.level > 0)
        mode = lookup(std::string(TextKey("records_mode_single_level")) + "|" + std::to_string(record.level));
    s.date = FormatDate(record.unixTime);
    s.details = mode + " · " +
                lookup(std::string(TextKey("records_moves")) + "|" + std::to_string(record.moves.size()));
    s.analysed = !record.review.empty();
    if (s.analysed) s.analysedText = lookup(TextKey("records_analysed"));
    return s;
}
