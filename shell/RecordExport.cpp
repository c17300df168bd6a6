#include "shell/RecordExport.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/services/Application.h"
#include "platform/services/AtomicFile.h"
#include "records/RecordFormats.h"

namespace fs = std::filesystem;

namespace {

const char* Extension(RecordFileFormat format) {
    return format == RecordFileFormat::Psq ? ".psq" : ".sgf";
}

// Ids come from the store; only their file-name-safe characters are used.
std::string SafePart(const std::string& id) {
    std::string out;
    for (char c : id)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') out += c;
    return out;
}

}  // namespace

std::string RecordExport::Folder() {
    return (fs::path(platform::Application::PersistentDataPath()) / "exports").string();
}

std::string RecordExport::FileName(const records::MatchRecord& record, RecordFileFormat format) {
    std::time_t t = static_cast<std::time_t>(record.unixTime);
    std::tm local{};
    char stamp[64] = "00000000-000000";
    if (localtime_r(&t, &local))
        std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", local.tm_year + 1900,
                      local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return std::string("gomoku-") + stamp + Extension(format);
}

ExportResult RecordExport::Write(const records::MatchRecord& record, RecordFileFormat format) {
    ExportResult result;
    std::error_code ec;
    fs::path folder = Folder();
    fs::create_directories(folder, ec);
    if (ec) {
        result.error = "cannot create " + folder.string() + ": " + ec.message();
        platform::Debug::LogWarning("Export: " + result.error);
        return result;
    }
    fs::path path = folder / FileName(record, format);
    if (fs::exists(path, ec)) {
        std::string id = SafePart(record.id);
        path.replace_extension();
        path += (id.empty() ? "" : "-" + id) + Extension(format);
    }
    std::string text =
        format == RecordFileFormat::Psq ? records::WritePsq(record) : records::WriteSgf(record);
    if (text.empty()) {
        result.error = "the record could not be written in this format";
        platform::Debug::LogWarning("Export: " + result.error);
        return result;
    }
    if (std::string why = platform::WriteFileAtomically(path.string(), text); !why.empty()) {
        result.error = why;
        platform::Debug::LogWarning("Export: " + path.string() + ": " + why);
        return result;
    }
    result.path = path.string();
    platform::Debug::Log("Export: wrote " + result.path);
    return result;
}
