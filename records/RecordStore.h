#pragma once
// The record list in the data folder: the last MAX_RECORDS matches, newest first, each in a
// file of its own written atomically. A damaged file is skipped with a log line and never
// removes anything else.
#include <string>
#include <vector>

#include "records/MatchRecord.h"

namespace records {

class RecordStore {
public:
    static constexpr size_t MAX_RECORDS = 200;

    // The records folder under the app's data folder.
    static std::string Folder();

    // Every readable record, newest first.
    static std::vector<MatchRecord> List();
    // Stores a new record (giving it an id when it has none) and drops the oldest beyond
    // MAX_RECORDS. Returns the id, or "" when the write failed (logged).
    static std::string Add(MatchRecord record);
    // Rewrites an existing record (an analysis was added); false when it failed (logged).
    static bool Update(const MatchRecord& record);
    static bool Remove(const std::string& id);
};

}  // namespace records
