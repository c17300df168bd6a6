#pragma once
// Moves written in the move-text notation, and a temporary folder removed at the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "records/RecordFormats.h"

namespace records_test {

// "h8 i9" as moves; the notation's own reader is tested elsewhere, so fixtures use it.
inline std::vector<records::Move> Moves(const std::string& text) {
    if (text.empty()) return {};
    records::ImportResult r = records::ReadMoveText(text);
    EXPECT_TRUE(r.error.empty()) << text << ": " << r.error;
    return r.record ? r.record->moves : std::vector<records::Move>{};
}

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "records-test-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string File(const std::string& name) const { return (std::filesystem::path(path) / name).string(); }
    std::string path;
};

}  // namespace records_test
