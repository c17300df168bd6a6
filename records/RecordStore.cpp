// The record list: "<data folder>/records/<id>.json", one file per match. The id is the time
// of storing to the millisecond ("20261224-101530-123"), so names sort by age; a new id is
// always later than every readable record's, even when the clock steps back. A file that cannot be
// used is skipped with a log line and left where it is: it is neither listed nor evicted.
#include "records/RecordStore.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/services/Application.h"
#include "platform/services/AtomicFile.h"
#include "records/RecordJson.h"

namespace records {
namespace {

namespace fs = std::filesystem;

constexpr const char* RECORD_EXTENSION = ".json";
// A record with a full review is some tens of kilobytes; more is no file of ours.
constexpr std::uintmax_t MAX_RECORD_FILE_BYTES = 1 << 20;

// The analysis may update a record from its own thread while the page lists them.
std::mutex storeMutex;

bool IsRecordId(std::string_view id) {
    if (id.size() != 19 || id[8] != '-' || id[15] != '-') return false;
    for (size_t i = 0; i < id.size(); ++i)
        if (i != 8 && i != 15 && (id[i] < '0' || id[i] > '9')) return false;
    return true;
}

std::string IdAt(std::int64_t unixMs) {
    std::chrono::sys_time<std::chrono::milliseconds> t{std::chrono::milliseconds(unixMs)};
    auto day = std::chrono::floor<std::chrono::days>(t);
    std::chrono::year_month_day date{day};
    std::chrono::hh_mm_ss time{t - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02u%02u-%02d%02d%02d-%03d", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), int(time.hours().count()),
                  int(time.minutes().count()), int(time.seconds().count()), int(time.subseconds().count()));
    return text;
}

// The id as the milliseconds it stands for (the inverse of IdAt).
std::int64_t MillisecondsOf(const std::string& id) {
    auto number = [&id](size_t at, size_t length) { return std::stoi(id.substr(at, length)); };
    std::chrono::year_month_day date{std::chrono::year(number(0, 4)),
                                     std::chrono::month(unsigned(number(4, 2))),
                                     std::chrono::day(unsigned(number(6, 2)))};
    auto t = std::chrono::sys_days(date) + std::chrono::hours(number(9, 2)) +
             std::chrono::minutes(number(11, 2)) + std::chrono::seconds(number(13, 2)) +
             std::chrono::milliseconds(number(16, 3));
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

std::string PathOf(const std::string& folder, const std::string& id) {
    return folder + "/" + id + RECORD_EXTENSION;
}

void LogSkipped(const fs::path& file, const std::string& why) {
    platform::Debug::LogWarning("records: skipped " + file.filename().string() + ": " + why);
}

// What reading one record file found: the record, or why it cannot be used.
struct FileVerdict {
    std::optional<MatchRecord> record;
    std::string problem;
};

FileVerdict ReadRecordAt(const fs::path& path, const std::string& id, std::uintmax_t size) {
    if (size > MAX_RECORD_FILE_BYTES)
        return {std::nullopt, "it is " + std::to_string(size) + " bytes, more than a record can be"};
    platform::FileContents contents = platform::ReadFileContents(path.string());
    if (!contents.bytes)
        return {std::nullopt,
                "cannot read it: " + std::error_code(contents.error, std::generic_category()).message()};
    ParsedRecord parsed = RecordFromJson(*contents.bytes);
    if (!parsed.record) return {std::nullopt, parsed.error};
    if (parsed.record->id != id) return {std::nullopt, "it holds the record " + parsed.record->id};
    return {std::move(parsed.record), ""};
}

// Whether a record file could be read, by path, as long as its size and modification time
// stay the same: Add at the cap then need not parse the whole list again to find the oldest
// readable record. Guarded by storeMutex.
struct Readability {
    std::uintmax_t size = 0;
    fs::file_time_type modified;
    bool readable = false;
};
std::map<std::string, Readability> knownFiles;

struct FileStamp {
    std::uintmax_t size = 0;
    fs::file_time_type modified;
    std::string error;
};

FileStamp StampOf(const fs::path& path) {
    FileStamp stamp;
    std::error_code ec;
    stamp.size = fs::file_size(path, ec);
    if (!ec) stamp.modified = fs::last_write_time(path, ec);
    if (ec) stamp.error = "cannot read it: " + ec.message();
    return stamp;
}

void Remember(const fs::path& path, const FileStamp& stamp, bool readable) {
    if (stamp.error.empty()) knownFiles[path.string()] = {stamp.size, stamp.modified, readable};
}

enum class Depth {
    Records,      // read every record (the list)
    Readability,  // only which files are readable (Add's eviction)
};

struct Scan {
    std::vector<MatchRecord> records;   // Depth::Records: the readable ones, newest first
    std::vector<std::string> readable;  // ids of the readable records, newest first
};

// Looks through the folder. Leftover "<id>.json.tmp" files are writes a kill cut short: the
// record they were replacing is still whole, so they are passed over without a word.
Scan ScanFolder(const std::string& folder, Depth depth) {
    Scan scan;
    const bool log = depth == Depth::Records;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        std::string name = path.filename().string();
        if (name.ends_with(std::string(RECORD_EXTENSION) + ".tmp")) continue;
        std::string id = path.stem().string();
        if (path.extension() != RECORD_EXTENSION || !IsRecordId(id)) {
            if (log) LogSkipped(path, "not a record file");
            continue;
        }
        FileStamp stamp = StampOf(path);
        if (!stamp.error.empty()) {
            if (log) LogSkipped(path, stamp.error);
            continue;
        }
        if (depth == Depth::Readability) {
            auto known = knownFiles.find(path.string());
            if (known != knownFiles.end() && known->second.size == stamp.size &&
                known->second.modified == stamp.modified) {
                if (known->second.readable) scan.readable.push_back(id);
                continue;
            }
        }
        FileVerdict verdict = ReadRecordAt(path, id, stamp.size);
        Remember(path, stamp, verdict.record.has_value());
        if (!verdict.record) {
            if (log) LogSkipped(path, verdict.problem);
            continue;
        }
        scan.readable.push_back(id);
        if (depth == Depth::Records) scan.records.push_back(std::move(*verdict.record));
    }
    if (ec && ec != std::errc::no_such_file_or_directory)
        platform::Debug::LogWarning("records: cannot list " + folder + ": " + ec.message());
    std::sort(scan.records.begin(), scan.records.end(),
              [](const MatchRecord& a, const MatchRecord& b) { return a.id > b.id; });
    std::sort(scan.readable.begin(), scan.readable.end(), std::greater<>());
    return scan;
}

bool Write(const std::string& folder, const MatchRecord& record) {
    // A record that would not read back (a move off the board, a review of another length)
    // is refused here rather than found damaged later.
    std::string json = RecordToJson(record);
    if (ParsedRecord check = RecordFromJson(json); !check.record) {
        platform::Debug::LogWarning("records: cannot store " + record.id + ": " + check.error);
        return false;
    }
    const std::string path = PathOf(folder, record.id);
    std::string error = platform::WriteFileAtomically(path, json);
    if (!error.empty()) {
        platform::Debug::LogWarning("records: cannot store " + record.id + ": " + error);
        knownFiles.erase(path);
        return false;
    }
    Remember(path, StampOf(path), true);
    return true;
}

std::int64_t NowMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

std::string RecordStore::Folder() {
    return platform::Application::PersistentDataPath() + "/records";
}

std::vector<MatchRecord> RecordStore::List() {
    std::lock_guard lock(storeMutex);
    return ScanFolder(Folder(), Depth::Records).records;
}

std::string RecordStore::Add(MatchRecord record) {
    std::lock_guard lock(storeMutex);
    const std::string folder = Folder();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        platform::Debug::LogWarning("records: cannot create " + folder + ": " + ec.message());
        return "";
    }
    Scan before = ScanFolder(folder, Depth::Readability);
    std::int64_t now = NowMilliseconds();
    if (!IsRecordId(record.id)) {
        // Later than the newest readable record; a file of any kind already under that name
        // (an unreadable one) is stepped over, never replaced.
        std::int64_t at = now;
        if (!before.readable.empty()) at = std::max(at, MillisecondsOf(before.readable.front()) + 1);
        if (!IsRecordId(IdAt(at))) at = now;  // a record dated past the year 9999
        while (fs::exists(PathOf(folder, IdAt(at)), ec)) ++at;
        record.id = IdAt(at);
    }
    if (record.unixTime == 0) record.unixTime = now / 1000;
    if (!Write(folder, record)) return "";

    // The oldest readable records beyond the cap go (the new one stays); unreadable files are
    // never counted and never removed.
    std::vector<std::string>& kept = before.readable;
    std::erase(kept, record.id);
    for (size_t i = MAX_RECORDS - 1; i < kept.size(); ++i) {
        const std::string path = PathOf(folder, kept[i]);
        if (!fs::remove(path, ec) || ec)
            platform::Debug::LogWarning("records: cannot remove " + kept[i] + ": " + ec.message());
        knownFiles.erase(path);
    }
    return record.id;
}

bool RecordStore::Update(const MatchRecord& record) {
    std::lock_guard lock(storeMutex);
    const std::string folder = Folder();
    std::error_code ec;
    if (!IsRecordId(record.id) || !fs::exists(PathOf(folder, record.id), ec)) {
        platform::Debug::LogWarning("records: cannot update \"" + record.id + "\": there is no such record");
        return false;
    }
    return Write(folder, record);
}

bool RecordStore::Remove(const std::string& id) {
    std::lock_guard lock(storeMutex);
    if (!IsRecordId(id)) return false;
    std::error_code ec;
    const std::string path = PathOf(Folder(), id);
    knownFiles.erase(path);
    bool removed = fs::remove(path, ec);
    if (ec) platform::Debug::LogWarning("records: cannot remove " + id + ": " + ec.message());
    fs::remove(path + ".tmp", ec);
    return removed;
}

}  // namespace records
