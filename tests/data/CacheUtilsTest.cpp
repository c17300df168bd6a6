// The avatar and flag cache files, read from and checked against files built byte by byte.
#include "data/CacheUtils.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "platform/core/Clock.h"
#include "platform/image/ImageCodec.h"
#include "tests/platform/HeadlessFixture.h"

namespace {

using platform::Clock;
using Bytes = std::vector<std::uint8_t>;

constexpr std::int64_t DAY = Clock::TICKS_PER_DAY;
constexpr std::int64_t HOUR = Clock::TICKS_PER_HOUR;

void PutLE(Bytes& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

platform::Texture2D Solid(std::uint8_t r, std::uint8_t g, std::uint8_t b, int w = 16, int h = 16) {
    Bytes px;
    for (int i = 0; i < w * h; ++i) px.insert(px.end(), {r, g, b, 255});
    return platform::Texture2D(w, h, px);
}

Bytes Jpeg(std::uint8_t shade) {
    return platform::ImageCodec::EncodeToJPG(Solid(shade, shade, shade), 75);
}

Bytes AvatarRecord(std::int64_t id, std::int64_t time, const Bytes& picture) {
    Bytes out;
    PutLE(out, static_cast<std::uint64_t>(id), 8);
    PutLE(out, static_cast<std::uint64_t>(time), 8);
    PutLE(out, picture.size(), 4);
    out.insert(out.end(), picture.begin(), picture.end());
    return out;
}

Bytes FlagRecord(const std::string& code, const Bytes& picture) {
    Bytes out{static_cast<std::uint8_t>(code.size())};
    out.insert(out.end(), code.begin(), code.end());
    PutLE(out, picture.size(), 4);
    out.insert(out.end(), picture.begin(), picture.end());
    return out;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The grey level of a decoded picture's centre, or -1 when there is no picture.
int Shade(const platform::TexturePtr& picture) {
    if (!picture) return -1;
    std::size_t centre =
        (static_cast<std::size_t>(picture->Height() / 2) * picture->Width() + picture->Width() / 2) * 4;
    return picture->Pixels()[centre];
}

class CacheUtilsTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        CaptureLog();
        avatars = CacheUtils::IMAGE_CACHE();
        flags = CacheUtils::FLAG_CACHE();
    }
    void TearDown() override {
        Clock::SetShiftForTests(0);
        HeadlessTest::TearDown();
    }
    int Warnings(const std::string& part) const {
        int n = 0;
        for (const std::string& line : logLines) n += line.find(part) != std::string::npos;
        return n;
    }
    std::string avatars, flags;
};

TEST_F(CacheUtilsTest, FilesAreInTheDataFolder) {
    EXPECT_EQ(avatars, dataDir + "/fbavatar.pxc");
    EXPECT_EQ(flags, dataDir + "/flag.pxf");
}

TEST_F(CacheUtilsTest, MissingFilesAreEmptyCaches) {
    EXPECT_EQ(CacheUtils::CountAvatar(), 0);
    EXPECT_FALSE(CacheUtils::Contain(5));
    EXPECT_EQ(CacheUtils::ReadFBAvatar(5), nullptr);
    EXPECT_FALSE(CacheUtils::DeleteAndShrink(5));
    CacheUtils::FindAndDeleteLongestCache();
    EXPECT_EQ(CacheUtils::ReadFlag("VN"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(avatars));
    EXPECT_FALSE(std::filesystem::exists(flags));
}

TEST_F(CacheUtilsTest, AvatarRecordIsIdTimeLengthJpeg) {
    const platform::Texture2D picture = Solid(200, 200, 200);
    const std::int64_t before = Clock::NowTicks();
    CacheUtils::AddFbAvatar(-0x0102030405060708LL, picture);
    const std::int64_t after = Clock::NowTicks();

    const Bytes jpeg = platform::ImageCodec::EncodeToJPG(picture, 75);
    const Bytes file = ReadFile(avatars);
    ASSERT_EQ(file.size(), 20 + jpeg.size());
    std::int64_t written = 0;
    std::memcpy(&written, file.data() + 8, 8);  // little-endian host
    EXPECT_GE(written, before);
    EXPECT_LE(written, after);
    EXPECT_EQ(file, AvatarRecord(-0x0102030405060708LL, written, jpeg));

    EXPECT_EQ(CacheUtils::CountAvatar(), 1);
    EXPECT_TRUE(CacheUtils::Contain(-0x0102030405060708LL));
    EXPECT_NEAR(Shade(CacheUtils::ReadFBAvatar(-0x0102030405060708LL)), 200, 3);
}

TEST_F(CacheUtilsTest, FlagRecordOfTwoLettersIsSevenPlusPictureBytes) {
    CacheUtils::AddFlag("VN", Solid(40, 40, 40));
    const Bytes jpeg = Jpeg(40);
    EXPECT_EQ(ReadFile(flags), FlagRecord("VN", jpeg));
    EXPECT_EQ(ReadFile(flags).size(), 7 + jpeg.size());

    // A second add of the same code is appended but the first record is the one read back.
    CacheUtils::AddFlag("VN", Solid(220, 220, 220));
    EXPECT_EQ(ReadFile(flags), FlagRecord("VN", jpeg) + FlagRecord("VN", Jpeg(220)));
    EXPECT_NEAR(Shade(CacheUtils::ReadFlag("VN")), 40, 3);
    EXPECT_EQ(CacheUtils::ReadFlag("vn"), nullptr);  // codes are case-sensitive

    CacheUtils::AddFlag("", Solid(1, 1, 1));
    EXPECT_EQ(ReadFile(flags).size(), 2 * (7 + jpeg.size()));
}

TEST_F(CacheUtilsTest, AvatarsExpireFromTheEighthWholeDay) {
    const std::int64_t now = Clock::NowTicks();
    const Bytes young = AvatarRecord(1, now - 7 * DAY - 23 * HOUR, Jpeg(10));
    const Bytes future = AvatarRecord(2, now + 3 * DAY, Jpeg(20));  // the clock was set back since
    const Bytes fresh = AvatarRecord(3, now, Jpeg(30));
    WriteFile(avatars, AvatarRecord(4, now - 8 * DAY, Jpeg(40)) + young +
                           AvatarRecord(5, now - 30 * DAY, Jpeg(50)) + future + fresh);

    EXPECT_NEAR(Shade(CacheUtils::ReadFBAvatar(1)), 10, 3);
    EXPECT_NEAR(Shade(CacheUtils::ReadFBAvatar(2)), 20, 3);
    EXPECT_EQ(CacheUtils::CountAvatar(), 5);  // reading live records changes nothing

    // Reading an expired record drops it and every other expired one; the rest keep their
    // bytes and order.
    EXPECT_EQ(CacheUtils::ReadFBAvatar(4), nullptr);
    EXPECT_EQ(ReadFile(avatars), young + future + fresh);
    EXPECT_FALSE(CacheUtils::Contain(5));

    // Moving the clock: back a month keeps everything, forward eight days expires all but
    // the record from the future.
    Clock::SetShiftForTests(-30 * DAY);
    EXPECT_NEAR(Shade(CacheUtils::ReadFBAvatar(3)), 30, 3);
    Clock::SetShiftForTests(8 * DAY);
    EXPECT_EQ(CacheUtils::ReadFBAvatar(3), nullptr);
    EXPECT_EQ(ReadFile(avatars), future);
}

TEST_F(CacheUtilsTest, ShrinkOfAnAbsentIdStillClearsExpiredRecords) {
    const std::int64_t now = Clock::NowTicks();
    const Bytes a = AvatarRecord(1, now, Jpeg(10)), b = AvatarRecord(2, now - DAY, Jpeg(20));
    WriteFile(avatars, a + AvatarRecord(3, now - 9 * DAY, Jpeg(30)) + b);
    EXPECT_FALSE(CacheUtils::DeleteAndShrink(99));
    EXPECT_EQ(ReadFile(avatars), a + b);
    EXPECT_TRUE(CacheUtils::DeleteAndShrink(1));
    EXPECT_EQ(ReadFile(avatars), b);
}

TEST_F(CacheUtilsTest, AddingAnIdAlreadyPresentChangesNothing) {
    const std::int64_t now = Clock::NowTicks();
    const Bytes file = AvatarRecord(1, now - 20 * DAY, Jpeg(10)) + AvatarRecord(2, now, Jpeg(20));
    WriteFile(avatars, file);
    CacheUtils::AddFbAvatar(1, Solid(99, 99, 99));  // even an expired one
    CacheUtils::AddFbAvatar(2, Solid(99, 99, 99));
    EXPECT_EQ(ReadFile(avatars), file);
}

TEST_F(CacheUtilsTest, HundredAndFirstAvatarEvictsTheOldest) {
    const std::int64_t now = Clock::NowTicks();
    const Bytes jpeg = Jpeg(60);
    std::vector<Bytes> records;
    for (int i = 0; i < CacheUtils::MAX_AVATAR; ++i) {
        // Minutes apart; records 37 and 80 share the oldest time, and the first of them goes.
        std::int64_t time = now - (i == 37 || i == 80 ? 500 : i) * Clock::TICKS_PER_MINUTE;
        records.push_back(AvatarRecord(1000 + i, time, jpeg));
    }
    Bytes file;
    for (const Bytes& r : records) file = file + r;
    WriteFile(avatars, file);
    ASSERT_EQ(CacheUtils::CountAvatar(), 100);

    CacheUtils::AddFbAvatar(7, Solid(60, 60, 60));
    EXPECT_EQ(CacheUtils::CountAvatar(), 100);
    EXPECT_FALSE(CacheUtils::Contain(1037));
    EXPECT_TRUE(CacheUtils::Contain(1080));
    EXPECT_TRUE(CacheUtils::Contain(7));
    // The others are untouched and in order, the new one last.
    Bytes expected;
    for (int i = 0; i < CacheUtils::MAX_AVATAR; ++i)
        if (i != 37) expected = expected + records[i];
    const Bytes after = ReadFile(avatars);
    ASSERT_GT(after.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), after.begin()));
    EXPECT_FALSE(std::filesystem::exists(avatars + "_temp"));
}

TEST_F(CacheUtilsTest, PicturesTooLargeAreNotStored) {
    CacheUtils::AddFbAvatar(1, Solid(1, 1, 1, 1025, 4));
    CacheUtils::AddFlag("VN", Solid(1, 1, 1, 4, 1025));
    EXPECT_FALSE(std::filesystem::exists(avatars));
    EXPECT_FALSE(std::filesystem::exists(flags));
    EXPECT_EQ(Warnings("not stored"), 2);

    CacheUtils::AddFbAvatar(3, Solid(1, 1, 1, 1024, 1024));  // the largest side kept
    EXPECT_TRUE(CacheUtils::Contain(3));
}

// Damaged tails: the good records before them stay readable, the rest of the file is
// absent, one warning tells where, and the next add rewrites the file whole.
TEST_F(CacheUtilsTest, DamagedAvatarTailIsDroppedByTheNextWrite) {
    const std::int64_t now = Clock::NowTicks();
    const Bytes good = AvatarRecord(1, now, Jpeg(10)) + AvatarRecord(2, now, Jpeg(20));
    auto header = [&](std::uint32_t length) {
        Bytes h;
        PutLE(h, 3, 8);
        PutLE(h, static_cast<std::uint64_t>(now), 8);
        PutLE(h, length, 4);
        return h;
    };
    Bytes randomBytes(333);
    std::mt19937 random(11);
    for (auto& b : randomBytes) b = static_cast<std::uint8_t>(random());
    const Bytes cutPicture = AvatarRecord(3, now, Jpeg(30));
    struct Case {
        const char* name;
        Bytes tail;
    };
    const std::vector<Case> cases = {
        {"header cut short", Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"picture cut short", Bytes(cutPicture.begin(), cutPicture.end() - 1)},
        {"length -1", header(0xFFFFFFFFu) + Jpeg(30)},
        {"length 2 GiB", header(0x80000000u) + Jpeg(30)},
        {"length 2 GiB - 1", header(0x7FFFFFFFu) + Jpeg(30)},
        {"random bytes", randomBytes},
        // Fits the file, but no picture over 1 MiB is ever stored.
        {"length 1 MiB + 1",
         header(CacheUtils::MAX_PICTURE_BYTES + 1) + Bytes(CacheUtils::MAX_PICTURE_BYTES + 1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logLines.clear();
        WriteFile(avatars, good + c.tail);
        EXPECT_EQ(CacheUtils::CountAvatar(), 2);
        EXPECT_FALSE(CacheUtils::Contain(3));
        EXPECT_NEAR(Shade(CacheUtils::ReadFBAvatar(2)), 20, 3);
        EXPECT_EQ(CacheUtils::ReadFBAvatar(3), nullptr);
        EXPECT_EQ(Warnings("damaged"), 1) << "one warning however often the file is scanned";

        CacheUtils::AddFbAvatar(4, Solid(40, 40, 40));
        const Bytes after = ReadFile(avatars);
        ASSERT_GT(after.size(), good.size());
        EXPECT_TRUE(std::equal(good.begin(), good.end(), after.begin()));
        EXPECT_EQ(after.size(), good.size() + 20 + Jpeg(40).size());
        EXPECT_NEAR(Shade(CacheUtils::ReadFBAvatar(4)), 40, 3);
    }

    // A file of random bytes alone: whatever it holds, nothing crashes and an add works.
    Bytes noise(4096);
    for (auto& b : noise) b = static_cast<std::uint8_t>(random());
    WriteFile(avatars, noise);
    CacheUtils::CountAvatar();
    CacheUtils::ReadFBAvatar(4);
    CacheUtils::AddFbAvatar(4, Solid(40, 40, 40));
    EXPECT_NEAR(Shade(CacheUtils::ReadFBAvatar(4)), 40, 3);

    WriteFile(avatars, {});  // empty
    EXPECT_EQ(CacheUtils::CountAvatar(), 0);
    CacheUtils::AddFbAvatar(4, Solid(40, 40, 40));
    EXPECT_EQ(CacheUtils::CountAvatar(), 1);
}

TEST_F(CacheUtilsTest, DamagedFlagTailIsDroppedByTheNextWrite) {
    const Bytes good = FlagRecord("VN", Jpeg(10)) + FlagRecord("US", Jpeg(20));
    const Bytes cut = FlagRecord("JP", Jpeg(30));
    Bytes minusOne{2, 'J', 'P', 0xFF, 0xFF, 0xFF, 0xFF};
    for (const Bytes& tail : {Bytes{5, 'J', 'P'}, Bytes(cut.begin(), cut.end() - 3), minusOne}) {
        logLines.clear();
        WriteFile(flags, good + tail);
        EXPECT_NEAR(Shade(CacheUtils::ReadFlag("US")), 20, 3);
        EXPECT_EQ(CacheUtils::ReadFlag("JP"), nullptr);
        EXPECT_EQ(Warnings("damaged"), 1);
        CacheUtils::AddFlag("JP", Solid(30, 30, 30));
        EXPECT_EQ(ReadFile(flags), good + FlagRecord("JP", Jpeg(30)));
    }
}

// A record of zero bytes, or of bytes that are no picture, reads as absent and is dropped so
// that a fresh download can take its place; its neighbours stay.
TEST_F(CacheUtilsTest, RecordsThatAreNoPictureAreDropped) {
    const std::int64_t now = Clock::NowTicks();
    const Bytes a = AvatarRecord(1, now, Jpeg(10)), b = AvatarRecord(2, now, Jpeg(20));
    WriteFile(avatars, a + AvatarRecord(3, now, {}) + AvatarRecord(4, now, Bytes(50, 'x')) + b);
    EXPECT_EQ(CacheUtils::CountAvatar(), 4);
    EXPECT_EQ(CacheUtils::ReadFBAvatar(3), nullptr);
    EXPECT_EQ(CacheUtils::ReadFBAvatar(4), nullptr);
    EXPECT_EQ(ReadFile(avatars), a + b);
    CacheUtils::AddFbAvatar(3, Solid(30, 30, 30));
    EXPECT_NEAR(Shade(CacheUtils::ReadFBAvatar(3)), 30, 3);

    const Bytes vn = FlagRecord("VN", Jpeg(10));
    WriteFile(flags, FlagRecord("US", {}) + vn);
    EXPECT_EQ(CacheUtils::ReadFlag("US"), nullptr);
    EXPECT_EQ(ReadFile(flags), vn);
}

// A temporary file left by a rewrite that was killed is never read, and the next rewrite
// replaces it.
TEST_F(CacheUtilsTest, LeftoverTemporaryFileDoesNoHarm) {
    const std::int64_t now = Clock::NowTicks();
    const Bytes a = AvatarRecord(1, now, Jpeg(10)), b = AvatarRecord(2, now, Jpeg(20));
    WriteFile(avatars, a + b);
    WriteFile(avatars + "_temp", AvatarRecord(9, now, Jpeg(90)) + Bytes{1, 2, 3});
    EXPECT_EQ(CacheUtils::CountAvatar(), 2);
    EXPECT_FALSE(CacheUtils::Contain(9));
    EXPECT_TRUE(CacheUtils::DeleteAndShrink(1));
    EXPECT_EQ(ReadFile(avatars), b);
    EXPECT_FALSE(std::filesystem::exists(avatars + "_temp"));
}

// Kills a writer at random moments of a run of evicting adds on a full cache: every time,
// what is left reads as the old or the new file (at most a cut-short last record, which an
// append may leave), and the next add brings it back to exactly 100 good records.
TEST_F(CacheUtilsTest, KilledRewriteLeavesTheOldOrTheNewFile) {
    const std::int64_t now = Clock::NowTicks();
    const Bytes jpeg = Jpeg(60);
    Bytes file;
    for (int i = 0; i < CacheUtils::MAX_AVATAR; ++i)
        file = file + AvatarRecord(1000 + i, now - i * HOUR, jpeg);
    WriteFile(avatars, file);

    std::mt19937 random(3);
    std::int64_t nextId = 5000;
    for (int round = 0; round < 12; ++round) {
        const std::int64_t firstId = nextId;
        nextId += 100000;
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            platform::Debug::SetSink([](std::string_view, std::string_view) {});
            for (std::int64_t id = firstId;; ++id) CacheUtils::AddFbAvatar(id, Solid(60, 60, 60));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 20000));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);

        const int count = CacheUtils::CountAvatar();
        EXPECT_TRUE(count == 99 || count == 100) << count;
        CacheUtils::AddFbAvatar(nextId++, Solid(60, 60, 60));
        EXPECT_EQ(CacheUtils::CountAvatar(), 100);
    }
    // Every record left decodes.
    logLines.clear();
    const Bytes left = ReadFile(avatars);
    int readable = 0;
    for (std::size_t pos = 0; pos + 20 <= left.size();) {
        std::int64_t id = 0;
        std::uint32_t length = 0;
        std::memcpy(&id, left.data() + pos, 8);
        std::memcpy(&length, left.data() + pos + 16, 4);
        readable += Shade(CacheUtils::ReadFBAvatar(id)) >= 0;
        pos += 20 + length;
    }
    EXPECT_EQ(readable, 100);
    EXPECT_EQ(Warnings("cache:"), 0);
}

}  // namespace
