#pragma once
// Downloaded pictures kept on disk: profile pictures by social id ("fbavatar.pxc": records of
// id, write time, length, JPEG bytes; expire after 7 whole days; at most 100) and country
// flags by code ("flag.pxf": code length, code, length, JPEG bytes; never expire). Each call
// opens its file afresh. A record that runs past the end of the file (or claims a negative
// length, or more than MAX_PICTURE_BYTES) ends the file: the rest is absent, and the next
// write rewrites the file whole. Every rewrite goes through a temporary file ("<file>_temp")
// and a rename, so a kill at any moment leaves the old or the new file. A record whose bytes
// are no picture reads as absent and is dropped, so that a fresh download can take its
// place. Main thread only.
#include <cstdint>
#include <string>

#include "platform/render/Texture.h"

class CacheUtils {
public:
    static constexpr int MAX_AVATAR = 100;
    static constexpr std::int64_t EXPIRE_DAYS = 8;  // age in whole days from which a record is expired
    static constexpr std::size_t MAX_PICTURE_BYTES = 1024 * 1024;  // larger pictures are not stored
    static constexpr int MAX_PICTURE_SIDE = 1024;
    static constexpr int JPEG_QUALITY = 75;

    // Follow the data folder of the moment (tests give each case its own).
    static std::string IMAGE_CACHE();  // <data folder>/fbavatar.pxc
    static std::string FLAG_CACHE();   // <data folder>/flag.pxf

    static int CountAvatar();
    static bool Contain(std::int64_t fbId);
    static platform::TexturePtr ReadFBAvatar(std::int64_t fbId);
    static void AddFbAvatar(std::int64_t fbId, const platform::Texture2D& texture);
    // Evicts the record with the smallest write time (the first of equals), whatever its id.
    static void FindAndDeleteLongestCache();
    // Drops the records of fbId and every expired one; true when fbId had a record.
    static bool DeleteAndShrink(std::int64_t fbId);
    static platform::TexturePtr ReadFlag(const std::string& countryCode);
    static void AddFlag(const std::string& countryCode, const platform::Texture2D& texture);
};
