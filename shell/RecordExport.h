#pragma once
// Writes a record as a standard file into <data folder>/exports/, where the player (or
// another Gomoku program) can find it.
#include <string>

#include "records/MatchRecord.h"

enum class RecordFileFormat { Psq, Sgf };

struct ExportResult {
    std::string path;   // the written file, when error is empty
    std::string error;  // what went wrong (logged)
};

class RecordExport {
public:
    static std::string Folder();
    // "gomoku-20261224-180512.psq" from the record's end time; the record id is added when
    // a file of that name exists already, so no earlier export is written over.
    static std::string FileName(const records::MatchRecord& record, RecordFileFormat format);
    static ExportResult Write(const records::MatchRecord& record, RecordFileFormat format);
};
