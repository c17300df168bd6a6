#pragma once
// Country code of the player and country-flag pictures from the web service
// (AppConfig::webServiceHost). The code is kept in the settings store for up to eight days,
// flags in the flag cache. Downloads run as frame-stepped tasks; callbacks come on the main
// thread.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/render/Texture.h"
#include "platform/scene/MonoSingleton.h"

class APIService : public platform::MonoSingleton<APIService> {
public:
    static constexpr const char* LOCALE_PATH = "/hollowmere/getLocale.php";
    static constexpr const char* FLAG_PATH = "/hollowmere/getCountryFlag.php?countryCode=";
    static constexpr const char* LOCALE_KEY = "current_locale";
    static constexpr const char* LOCALE_TIME_KEY = "current_locale_time";
    static constexpr long long LOCALE_CACHE_DAYS =
        8;  // age in whole days from which the code is fetched again
    static constexpr std::size_t MAX_LOCALE_LENGTH = 8;      // a reply longer than this is not a country code
    static constexpr std::uint32_t MAX_PICTURE_SIDE = 4096;  // larger downloaded pictures are refused

    using TextCallback = std::function<void(const std::string&)>;
    using PictureCallback = std::function<void(platform::TexturePtr)>;  // nullptr: none

    void GetLocale(TextCallback callback);
    void GetCountryFlag(const std::string& code, PictureCallback callback);

    // The downloaders behind both lookups, also used by the profile-picture loaders: one
    // GET, one frame-stepped wait, then the callback once (empty text / nullptr on any error;
    // the HTTP client logs failed requests).
    void DownloadText(const std::string& url, TextCallback callback);
    // A body that does not decode, a JPEG cut short, or a PNG or JPEG over MAX_PICTURE_SIDE
    // is a failed download.
    void DownloadImage(const std::string& url, PictureCallback callback);

    // The picture of a downloaded body, or nullptr with the reason in `why`.
    static platform::TexturePtr DecodePicture(const std::vector<std::uint8_t>& body,
                                              std::string* why = nullptr);

private:
    platform::Task _DownloadText(std::string url, TextCallback callback);
    platform::Task _DownloadImage(std::string url, PictureCallback callback);
};
