#include "data/CacheUtils.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/image/ImageCodec.h"
#include "platform/services/Application.h"

namespace {

constexpr std::int64_t AVATAR_HEADER_BYTES = 20;  // id, write time, length
constexpr const char* TEMP_SUFFIX = "_temp";

// ---------------------------------------------------------------------------------------
// Little-endian fields.

void PutLE(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint64_t GetLE(const std::uint8_t* in, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    return value;
}

// ---------------------------------------------------------------------------------------
// One open cache file. Every operation opens its file afresh and closes it when done.

class CacheFile {
public:
    static std::optional<CacheFile> Open(const std::string& path) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return std::nullopt;
        // Scans read 20 bytes and skip the rest of each record: a buffer would refill 4 KB
        // after every seek.
        std::setvbuf(f, nullptr, _IONBF, 0);
        CacheFile file(f);
        if (std::fseek(f, 0, SEEK_END) != 0) return std::nullopt;
        file.size = std::ftell(f);
        if (file.size < 0 || std::fseek(f, 0, SEEK_SET) != 0) return std::nullopt;
        return file;
    }
    CacheFile(CacheFile&& o) noexcept : f(std::exchange(o.f, nullptr)), size(o.size) {}
    CacheFile& operator=(CacheFile&&) = delete;
    ~CacheFile() {
        if (f) std::fclose(f);
    }

    std::int64_t Size() const { return size; }
    bool ReadAt(std::int64_t offset, void* into, std::size_t count) {
        if (std::fseek(f, static_cast<long>(offset), SEEK_SET) != 0) return false;
        return std::fread(into, 1, count, f) == count;
    }
    bool ReadBytes(std::int64_t offset, std::int64_t count, std::vector<std::uint8_t>& into) {
        into.resize(static_cast<std::size_t>(count));
        return count == 0 || ReadAt(offset, into.data(), into.size());
    }

private:
    explicit CacheFile(std::FILE* file) : f(file) {}
    std::FILE* f;
    std::int64_t size = 0;
};

// Where a file's good records end when a damaged one follows: logged once until the next
// write repairs the file, since every lookup scans it again.
std::map<std::string, std::pair<std::int64_t, std::int64_t>>& LoggedDamage() {
    static std::map<std::string, std::pair<std::int64_t, std::int64_t>> logged;
    return logged;
}

void LogDamage(const std::string& path, std::int64_t offset, std::int64_t size, const std::string& why) {
    auto state = std::make_pair(offset, size);
    auto [it, added] = LoggedDamage().try_emplace(path, state);
    if (!added && it->second == state) return;
    it->second = state;
    platform::Debug::LogWarning("cache: " + path + " is damaged at byte " + std::to_string(offset) + " of " +
                                std::to_string(size) + " (" + why +
                                "); the rest is ignored and the next write rewrites the file");
}

// ---------------------------------------------------------------------------------------
// Record headers, read while scanning. The picture bytes are skipped, not read.

struct AvatarHeader {
    std::int64_t offset = 0;  // where the record starts
    std::int64_t id = 0;
    std::int64_t time = 0;
    std::int32_t length = 0;
    std::int64_t End() const { return offset + AVATAR_HEADER_BYTES + length; }
};

struct FlagHeader {
    std::int64_t offset = 0;
    std::string code;
    std::int32_t length = 0;
    std::int64_t PictureOffset() const { return offset + 1 + static_cast<std::int64_t>(code.size()) + 4; }
    std::int64_t End() const { return PictureOffset() + length; }
};

// How a scan ended: at the end of the file, at a damaged record (the rest is absent), or
// because the visitor found what it looked for.
struct ScanEnd {
    bool damaged = false;
};

bool PictureLengthFits(std::int32_t length, std::int64_t pictureOffset, std::int64_t fileSize) {
    return length >= 0 && static_cast<std::size_t>(length) <= CacheUtils::MAX_PICTURE_BYTES &&
           pictureOffset + length <= fileSize;
}

// visit(header) returns false to stop.
template <class Visit>
ScanEnd ScanAvatars(CacheFile& file, const std::string& path, Visit visit) {
    std::int64_t pos = 0;
    while (pos < file.Size()) {
        std::uint8_t raw[AVATAR_HEADER_BYTES];
        if (pos + AVATAR_HEADER_BYTES > file.Size() || !file.ReadAt(pos, raw, sizeof raw)) {
            LogDamage(path, pos, file.Size(), "record header cut short");
            return {true};
        }
        AvatarHeader h;
        h.offset = pos;
        h.id = static_cast<std::int64_t>(GetLE(raw, 8));
        h.time = static_cast<std::int64_t>(GetLE(raw + 8, 8));
        h.length = static_cast<std::int32_t>(GetLE(raw + 16, 4));
        if (!PictureLengthFits(h.length, pos + AVATAR_HEADER_BYTES, file.Size())) {
            LogDamage(path, pos, file.Size(), "picture length " + std::to_string(h.length) + " does not fit");
            return {true};
        }
        if (!visit(h)) return {};
        pos = h.End();
    }
    return {};
}

template <class Visit>
ScanEnd ScanFlags(CacheFile& file, const std::string& path, Visit visit) {
    std::int64_t pos = 0;
    while (pos < file.Size()) {
        std::uint8_t k = 0;
        if (!file.ReadAt(pos, &k, 1) || pos + 1 + k + 4 > file.Size()) {
            LogDamage(path, pos, file.Size(), "record header cut short");
            return {true};
        }
        std::uint8_t raw[255 + 4];
        if (!file.ReadAt(pos + 1, raw, k + 4u)) {
            LogDamage(path, pos, file.Size(), "unreadable record header");
            return {true};
        }
        FlagHeader h;
        h.offset = pos;
        h.code.assign(reinterpret_cast<const char*>(raw), k);
        h.length = static_cast<std::int32_t>(GetLE(raw + k, 4));
        if (!PictureLengthFits(h.length, h.PictureOffset(), file.Size())) {
            LogDamage(path, pos, file.Size(), "picture length " + std::to_string(h.length) + " does not fit");
            return {true};
        }
        if (!visit(h)) return {};
        pos = h.End();
    }
    return {};
}

bool IsExpired(std::int64_t writeTime, std::int64_t now) {
    // Whole days, truncated; a record from the future (clock set back) never expires.
    return (now - writeTime) / platform::Clock::TICKS_PER_DAY >= CacheUtils::EXPIRE_DAYS;
}

// ---------------------------------------------------------------------------------------
// Writing. Appends add one record at the end; a kill during an append leaves a cut-short
// last record, which reads as a damaged tail and is dropped by the next write. Rewrites go
// to "<file>_temp", are flushed to disk, and replace the file by a rename, so a kill at any
// moment leaves the old file or the new one whole.

// A stretch of the current file to keep, or bytes of a new record.
struct Piece {
    std::int64_t offset = 0;
    std::int64_t length = 0;
    const std::vector<std::uint8_t>* bytes = nullptr;  // when set, written instead of the stretch
};

bool WriteAll(std::FILE* f, const void* data, std::size_t count) {
    return count == 0 || std::fwrite(data, 1, count, f) == count;
}

bool Append(const std::string& path, const std::vector<std::uint8_t>& record) {
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) {
        platform::Debug::LogError("cache: cannot open " + path +
                                  " to add a picture: " + std::strerror(errno));
        return false;
    }
    bool ok = WriteAll(f, record.data(), record.size());
    ok = (std::fclose(f) == 0) && ok;
    if (ok) LoggedDamage().erase(path);
    if (!ok)
        platform::Debug::LogError("cache: adding a picture to " + path + " failed: " + std::strerror(errno));
    return ok;
}

bool Rewrite(const std::string& path, std::optional<CacheFile>& source, const std::vector<Piece>& pieces) {
    const std::string temp = path + TEMP_SUFFIX;
    std::FILE* out = std::fopen(temp.c_str(), "wb");  // a temp file left by a kill is truncated here
    if (!out) {
        platform::Debug::LogError("cache: cannot create " + temp + ": " + std::strerror(errno));
        return false;
    }
    bool ok = true;
    std::vector<std::uint8_t> buffer;
    for (const Piece& piece : pieces) {
        if (piece.bytes) {
            ok = WriteAll(out, piece.bytes->data(), piece.bytes->size());
        } else {
            ok = source && source->ReadBytes(piece.offset, piece.length, buffer) &&
                 WriteAll(out, buffer.data(), buffer.size());
        }
        if (!ok) break;
    }
    ok = ok && std::fflush(out) == 0 && ::fsync(fileno(out)) == 0;
    ok = (std::fclose(out) == 0) && ok;
    source.reset();
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = false;
    if (ok) LoggedDamage().erase(path);
    if (!ok) {
        platform::Debug::LogError("cache: rewriting " + path + " failed (" + std::strerror(errno) +
                                  "); the old file is kept");
        std::remove(temp.c_str());
    }
    return ok;
}

// The JPEG bytes to store, or nullopt (logged) when the picture is too large to keep.
std::optional<std::vector<std::uint8_t>> EncodeForCache(const platform::Texture2D& texture,
                                                        const std::string& what) {
    if (texture.Width() <= 0 || texture.Height() <= 0 || texture.Width() > CacheUtils::MAX_PICTURE_SIDE ||
        texture.Height() > CacheUtils::MAX_PICTURE_SIDE) {
        platform::Debug::LogWarning("cache: " + what + " not stored: " + std::to_string(texture.Width()) +
                                    " x " + std::to_string(texture.Height()) + " pixels (at most " +
                                    std::to_string(CacheUtils::MAX_PICTURE_SIDE) + " a side)");
        return std::nullopt;
    }
    std::vector<std::uint8_t> jpeg = platform::ImageCodec::EncodeToJPG(texture, CacheUtils::JPEG_QUALITY);
    if (jpeg.empty() || jpeg.size() > CacheUtils::MAX_PICTURE_BYTES) {
        platform::Debug::LogWarning("cache: " + what + " not stored: its JPEG is " +
                                    std::to_string(jpeg.size()) + " bytes (at most " +
                                    std::to_string(CacheUtils::MAX_PICTURE_BYTES) + ")");
        return std::nullopt;
    }
    return jpeg;
}

platform::TexturePtr DecodeRecord(CacheFile& file, std::int64_t offset, std::int32_t length,
                                  const std::string& path, const std::string& what) {
    std::vector<std::uint8_t> bytes;
    platform::TexturePtr picture;
    if (file.ReadBytes(offset, length, bytes)) picture = platform::ImageCodec::Decode(bytes);
    if (!picture)
        platform::Debug::LogWarning("cache: " + what + " in " + path + " (" + std::to_string(length) +
                                    " bytes) is not a picture; it is dropped");
    return picture;
}

// Rewrites the flag file without the records of `code` (a record that does not decode, so
// that a fresh download can take its place).
void DropFlag(const std::string& code) {
    const std::string path = CacheUtils::FLAG_CACHE();
    std::optional<CacheFile> file = CacheFile::Open(path);
    if (!file) return;
    std::vector<Piece> keep;
    ScanFlags(*file, path, [&](const FlagHeader& h) {
        if (h.code != code) keep.push_back({h.offset, h.End() - h.offset});
        return true;
    });
    Rewrite(path, file, keep);
}

}  // namespace

std::string CacheUtils::IMAGE_CACHE() {
    return platform::Application::PersistentDataPath() + "/fbavatar.pxc";
}
std::string CacheUtils::FLAG_CACHE() {
    return platform::Application::PersistentDataPath() + "/flag.pxf";
}

int CacheUtils::CountAvatar() {
    const std::string path = IMAGE_CACHE();
    std::optional<CacheFile> file = CacheFile::Open(path);
    if (!file) return 0;
    int count = 0;
    ScanAvatars(*file, path, [&](const AvatarHeader&) {
        ++count;
        return true;
    });
    return count;
}

bool CacheUtils::Contain(std::int64_t fbId) {
    const std::string path = IMAGE_CACHE();
    std::optional<CacheFile> file = CacheFile::Open(path);
    if (!file) return false;
    bool found = false;
    ScanAvatars(*file, path, [&](const AvatarHeader& h) {
        found = h.id == fbId;
        return !found;
    });
    return found;
}

platform::TexturePtr CacheUtils::ReadFBAvatar(std::int64_t fbId) {
    const std::string path = IMAGE_CACHE();
    platform::TexturePtr picture;
    bool drop = false;
    {
        std::optional<CacheFile> file = CacheFile::Open(path);
        if (!file) return nullptr;
        std::optional<AvatarHeader> match;
        ScanAvatars(*file, path, [&](const AvatarHeader& h) {
            if (h.id == fbId) match = h;
            return !match;
        });
        if (!match) return nullptr;
        if (IsExpired(match->time, platform::Clock::NowTicks())) {
            drop = true;
        } else {
            picture = DecodeRecord(*file, match->offset + AVATAR_HEADER_BYTES, match->length, path,
                                   "avatar " + std::to_string(fbId));
            drop = !picture;
        }
    }
    // After the file is closed: the shrink replaces it.
    if (drop) DeleteAndShrink(fbId);
    return picture;
}

void CacheUtils::AddFbAvatar(std::int64_t fbId, const platform::Texture2D& texture) {
    std::optional<std::vector<std::uint8_t>> jpeg = EncodeForCache(texture, "avatar " + std::to_string(fbId));
    if (!jpeg) return;

    const std::string path = IMAGE_CACHE();
    bool contained = false;
    int count = 0;
    std::vector<Piece> keep;
    ScanEnd end;
    std::optional<CacheFile> file = CacheFile::Open(path);
    if (file) {
        end = ScanAvatars(*file, path, [&](const AvatarHeader& h) {
            contained = contained || h.id == fbId;
            keep.push_back({h.offset, h.End() - h.offset});
            ++count;
            return true;
        });
    }
    if (contained) return;  // an existing record is never replaced
    if (count >= MAX_AVATAR) {
        file.reset();
        FindAndDeleteLongestCache();  // its rewrite also drops a damaged tail
        end.damaged = false;
    }

    std::vector<std::uint8_t> record;
    record.reserve(AVATAR_HEADER_BYTES + jpeg->size());
    PutLE(record, static_cast<std::uint64_t>(fbId), 8);
    PutLE(record, static_cast<std::uint64_t>(platform::Clock::NowTicks()), 8);
    PutLE(record, static_cast<std::uint32_t>(jpeg->size()), 4);
    record.insert(record.end(), jpeg->begin(), jpeg->end());

    if (!end.damaged) {
        file.reset();
        Append(path, record);
        return;
    }
    // A damaged tail would swallow an appended record: rewrite the good records instead.
    keep.push_back({0, 0, &record});
    Rewrite(path, file, keep);
}

void CacheUtils::FindAndDeleteLongestCache() {
    const std::string path = IMAGE_CACHE();
    std::optional<AvatarHeader> oldest;
    {
        std::optional<CacheFile> file = CacheFile::Open(path);
        if (!file) return;
        ScanAvatars(*file, path, [&](const AvatarHeader& h) {
            if (!oldest || h.time < oldest->time) oldest = h;
            return true;
        });
    }
    // Evicted whatever its id, so that the cap holds for every id a caller stores.
    if (oldest) DeleteAndShrink(oldest->id);
}

bool CacheUtils::DeleteAndShrink(std::int64_t fbId) {
    const std::string path = IMAGE_CACHE();
    std::optional<CacheFile> file = CacheFile::Open(path);
    if (!file) return false;
    const std::int64_t now = platform::Clock::NowTicks();
    bool found = false;
    bool dropped = false;
    std::vector<Piece> keep;
    ScanEnd end = ScanAvatars(*file, path, [&](const AvatarHeader& h) {
        if (h.id == fbId) {
            found = dropped = true;
        } else if (IsExpired(h.time, now)) {
            dropped = true;
        } else {
            keep.push_back({h.offset, h.End() - h.offset});
        }
        return true;
    });
    // Kept records keep their order and write times; an unchanged file is left alone.
    if (dropped || end.damaged) Rewrite(path, file, keep);
    return found;
}

platform::TexturePtr CacheUtils::ReadFlag(const std::string& countryCode) {
    const std::string path = FLAG_CACHE();
    platform::TexturePtr picture;
    {
        std::optional<CacheFile> file = CacheFile::Open(path);
        if (!file) return nullptr;
        std::optional<FlagHeader> match;
        ScanFlags(*file, path, [&](const FlagHeader& h) {
            if (h.code == countryCode) match = h;
            return !match;
        });
        if (!match) return nullptr;
        picture =
            DecodeRecord(*file, match->PictureOffset(), match->length, path, "flag \"" + countryCode + "\"");
        if (picture) return picture;
    }
    DropFlag(countryCode);
    return nullptr;
}

void CacheUtils::AddFlag(const std::string& countryCode, const platform::Texture2D& texture) {
    if (countryCode.empty()) return;
    if (countryCode.size() > 255) {
        platform::Debug::LogWarning("cache: flag not stored: its code is " +
                                    std::to_string(countryCode.size()) + " bytes long (at most 255)");
        return;
    }
    std::optional<std::vector<std::uint8_t>> jpeg = EncodeForCache(texture, "flag \"" + countryCode + "\"");
    if (!jpeg) return;

    std::vector<std::uint8_t> record;
    record.reserve(5 + countryCode.size() + jpeg->size());
    record.push_back(static_cast<std::uint8_t>(countryCode.size()));
    record.insert(record.end(), countryCode.begin(), countryCode.end());
    PutLE(record, static_cast<std::uint32_t>(jpeg->size()), 4);
    record.insert(record.end(), jpeg->begin(), jpeg->end());

    const std::string path = FLAG_CACHE();
    std::optional<CacheFile> file = CacheFile::Open(path);
    std::vector<Piece> keep;
    ScanEnd end;
    if (file) {
        end = ScanFlags(*file, path, [&](const FlagHeader& h) {
            keep.push_back({h.offset, h.End() - h.offset});
            return true;
        });
    }
    if (!end.damaged) {
        file.reset();
        Append(path, record);
        return;
    }
    keep.push_back({0, 0, &record});
    Rewrite(path, file, keep);
}
