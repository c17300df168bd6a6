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
    // "gomoku-20261224-180512.psq" from the record's end time; "-2", "-3"... are added when
    // a file of that name exists already, so no earlier export is written over.
    static std::string FileName(const records::MatchRecord& record, RecordFileFormat format);
    static constexpr int MAX_SAME_NAME = 99;
    // The path as the player is told it: the home folder as "~", a folder longer than
    // SHOWN_FOLDER_CHARACTERS cut to its last parts ("…/gomoku/exports/"), and the file name
    // on a line of its own, so that the message keeps to its dialog. The log has it whole.
    static constexpr size_t SHOWN_FOLDER_CHARACTERS = 32;
    static std::string ShownPath(const std::string& path);
    static std::string ShownFolder(const std::string& folder);  // ends with "/"

    static ExportResult Write(const records::MatchRecord& record, RecordFileFormat format);
};
