#include "shell/RecordExport.h"

#include <cstdio>
#include <cstdlib>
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

std::string RecordExport::ShownFolder(const std::string& path) {
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const char* home = std::getenv("HOME");
    std::string prefix = home ? home : "";
    while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
    if (!prefix.empty() && (folder == prefix || folder.rfind(prefix + "/", 0) == 0))
        folder = "~" + folder.substr(prefix.size());
    folder += "/";
    // Whole folder names from the end, as many as fit.
    if (folder.size() > SHOWN_FOLDER_CHARACTERS) {
        size_t cut = folder.find('/', folder.size() - SHOWN_FOLDER_CHARACTERS + 1);
        folder = "…" + (cut == std::string::npos ? folder.substr(folder.size() - SHOWN_FOLDER_CHARACTERS)
                                                 : folder.substr(cut));
    }
    return folder;
}

std::string RecordExport::ShownPath(const std::string& path) {
    fs::path p(path);
    return ShownFolder(p.parent_path().string()) + "\n" + p.filename().string();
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
    const std::string name = FileName(record, format);
    fs::path path = folder / name;
    for (int n = 2; fs::exists(path, ec); ++n) {
        if (n > MAX_SAME_NAME) {
            result.error = "too many exports named " + name;
            platform::Debug::LogWarning("Export: " + result.error);
            return result;
        }
        path = folder / (fs::path(name).stem().string() + "-" + std::to_string(n) + Extension(format));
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
