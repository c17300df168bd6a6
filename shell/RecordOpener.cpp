#include "shell/RecordOpener.h"

#include <filesystem>
#include <utility>
#include <vector>

#include "board/BoardManager.h"
#include "data/LanguageManager.h"
#include "platform/core/Log.h"
#include "platform/text/Utf8.h"
#include "records/RecordFormats.h"
#include "records/ReviewSession.h"
#include "shell/ZervLoader.h"

namespace fs = std::filesystem;

namespace {

// Marks a text key (the language-file test finds keys by this name).
constexpr const char* TextKey(const char* key) {
    return key;
}
std::string startupFile;
// The key and argument of the message, looked up when the menu shows it (the language is
// only known once the menu's language manager has loaded).
std::string startupErrorKey;

// The game scene sets itself up by mode: an opened match is shown on an offline board,
// the two-player one with its two panels.
ChessMode ModeFor(const records::MatchRecord& record) {
    return record.mode == records::Mode::TwoPlayer ? ChessMode::TwoPlayer : ChessMode::SinglePlayer;
}

// The file's name as an argument of a message: short, and with no '|', which would split it.
std::string MessageName(const std::string& path) {
    std::string name = fs::path(path).filename().string();
    if (name.empty()) name = path;
    name = RecordOpener::ShownName(name);
    for (char& c : name)
        if (c == '|') c = '/';
    return name;
}

std::string Describe(const std::string& path, std::string& logReason) {
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) {
        logReason = "no such file";
        return TextKey("records_open_missing");
    }
    if (!fs::is_regular_file(status)) {
        logReason = "not a regular file";
        return TextKey("records_open_not_record");
    }
    return "";
}
}  // namespace

void RecordOpener::OpenInReview(records::MatchRecord record) {
    if (ZervLoader* loader = ZervLoader::instance(); loader && loader->IsChangingScene()) return;
    BoardManager::chessMode = ModeFor(record);
    records::ReviewSession::SetCurrent(record);
    records::ReviewSession::OpenNext(std::move(record));
    ZervLoader::LoadScene(Scene::game);
}

void RecordOpener::SetStartupFile(std::string path) {
    startupFile = std::move(path);
}

bool RecordOpener::TakeStartupRecord() {
    std::string path = std::exchange(startupFile, "");
    if (path.empty()) return false;
    std::string reason;
    std::string key = Describe(path, reason);
    if (key.empty()) {
        records::ImportResult read = records::ReadRecordFile(path);
        if (read.record && !read.record->moves.empty()) {
            if (!read.error.empty()) {
                platform::Debug::LogWarning("Open " + path + ": read up to the trouble (" + read.error + ")");
                records::ReviewSession::SetNotice(std::string(TextKey("records_open_partly")) + "|" +
                                                  std::to_string(read.record->moves.size()) + "|" +
                                                  MessageName(path));
            }
            platform::Debug::Log("Open " + path + ": " + std::to_string(read.record->moves.size()) +
                                 " moves");
            BoardManager::chessMode = ModeFor(*read.record);
            records::ReviewSession::SetCurrent(*read.record);
            records::ReviewSession::OpenNext(std::move(*read.record));
            return true;
        }
        reason = read.error.empty() ? "no moves" : read.error;
        key = TextKey("records_open_not_record");
    }
    platform::Debug::LogWarning("Open " + path + ": " + reason);
    startupErrorKey = key + "|" + MessageName(path);
    return false;
}

std::string RecordOpener::ShownName(const std::string& name) {
    // Characters, not bytes: names may be in any script.
    std::vector<size_t> starts;
    for (size_t i = 0; i < name.size(); i = platform::utf8::NextBoundary(name, i)) starts.push_back(i);
    if (starts.size() <= SHOWN_NAME_CHARACTERS) return name;
    const size_t tail = SHOWN_NAME_CHARACTERS / 3, head = SHOWN_NAME_CHARACTERS - tail - 1;
    return name.substr(0, starts[head]) + "…" + name.substr(starts[starts.size() - tail]);
}

std::string RecordOpener::TakeStartupError() {
    std::string key = std::exchange(startupErrorKey, "");
    return key.empty() ? "" : LanguageManager::instance()->GetStringByKey(key);
}

void RecordOpener::Reset() {
    startupFile.clear();
    startupErrorKey.clear();
}
