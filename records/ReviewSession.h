#pragma once
// The match the game scene's review shows: the one that just ended, or one opened from the
// records page or from a file. Main thread only.
#include <optional>
#include <string>

#include "records/MatchRecord.h"

namespace records {

class ReviewSession {
public:
    // The next game scene starts straight in its review of this record.
    static void OpenNext(MatchRecord record);
    // Taken by the game scene as it starts; empty for a normal match.
    static std::optional<MatchRecord> TakePending();
    // The match that just ended (already in the record list, id set) or the opened one.
    static void SetCurrent(MatchRecord record);
    // What the review shows, or null; an analysis writes its result here.
    static MatchRecord* Current();
    // A message for the player about the record the next review opens (a file read only up
    // to a bad move), as a text key with its arguments ("key|arg0|arg1"); taken once.
    static void SetNotice(std::string keyWithArguments);
    static std::string TakeNotice();
    static void Clear();
};

}  // namespace records
