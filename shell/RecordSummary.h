#pragma once
// The words a record list row shows: result, opponent, mode, date, length, analysed sign.
// Pure: the texts come from the caller's look-up, so tests need no language file.
#include <cstdint>
#include <functional>
#include <string>

#include "records/MatchRecord.h"

struct RecordSummary {
    std::string result;  // "Won" / "Lost" / "Draw" (the local player's view) or "Black won"
    bool localWon = false;
    bool localLost = false;
    std::string opponent;  // the other side's name; both names for two players and imports
    std::string details;   // mode · moves
    std::string date;
    bool analysed = false;
    std::string analysedText;  // the sign's word, when analysed

    // lookup: the language manager's GetStringByKey ("key|arg" fills {0}).
    using Lookup = std::function<std::string(const std::string& key)>;
    static RecordSummary Of(const records::MatchRecord& record, const Lookup& lookup);
    // "2026-12-24 18:05" in the device's time zone: the same figures in every language.
    static std::string FormatDate(std::int64_t unixTime);
};
