#include "online/APIService.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "data/AppConfig.h"
#include "data/CacheUtils.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Parse.h"
#include "platform/image/ImageCodec.h"
#include "platform/net/HttpClient.h"
#include "platform/services/Settings.h"

namespace {

std::string PercentEncode(const std::string& value) {
    static const char* HEX = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
    return out;
}

bool IsAsciiLetters(const std::string& text) {
    for (char c : text)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    return !text.empty();
}

std::string TrimAsciiSpace(const std::string& text) {
    const char* SPACE = " \t\r\n";
    std::size_t first = text.find_first_not_of(SPACE);
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(SPACE) - first + 1);
}

std::uint32_t BigEndian(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = (value << 8) | b[at + i];
    return value;
}

// Width and height from a PNG or JPEG header, without decoding; nullopt for other formats
// or a header that cannot be read.
std::optional<std::pair<std::uint32_t, std::uint32_t>> PeekSize(const std::vector<std::uint8_t>& b) {
    static const std::uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (b.size() >= 24 && std::equal(PNG_SIGNATURE, PNG_SIGNATURE + 8, b.begin()))
        return std::make_pair(BigEndian(b, 16, 4), BigEndian(b, 20, 4));
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
    // JPEG: walk the marker segments up to the frame header (SOF0-SOF15 but DHT, JPG, DAC).
    for (std::size_t at = 2; at + 9 <= b.size();) {
        if (b[at] != 0xFF) return std::nullopt;
        const std::uint8_t marker = b[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        const std::uint32_t length = BigEndian(b, at + 2, 2);
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return std::make_pair(BigEndian(b, at + 7, 2), BigEndian(b, at + 5, 2));
        if (length < 2) return std::nullopt;
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

void APIService::GetLocale(TextCallback callback) {
    std::string cached = platform::Settings::GetString(LOCALE_KEY, "");
    const std::string stampText = platform::Settings::GetString(LOCALE_TIME_KEY, "0");
    std::optional<std::int64_t> parsed = platform::ParseWhole<std::int64_t>(stampText);
    if (!parsed && !cached.empty())
        platform::Debug::LogWarning(std::string("web: ") + LOCALE_TIME_KEY + " \"" + stampText +
                                    "\" is not a time stamp; the country code is fetched again");
    std::int64_t stamp = parsed.value_or(0);
    // Whole days, truncated; a stamp from the future (clock set back) keeps the code.
    if ((platform::Clock::NowTicks() - stamp) / platform::Clock::TICKS_PER_DAY >= LOCALE_CACHE_DAYS)
        cached.clear();
    if (!cached.empty()) {
        if (callback) callback(cached);
        return;
    }
    auto received = [callback = std::move(callback)](const std::string& body) {
        const std::string reply = TrimAsciiSpace(body);
        // Only a country code is kept: an error page or a portal's HTML would otherwise stand
        // in for the code for eight days.
        if (reply != "0" && !reply.empty() && (!IsAsciiLetters(reply) || reply.size() > MAX_LOCALE_LENGTH)) {
            platform::Debug::LogWarning("web: the reply of " + std::string(LOCALE_PATH) + " (" +
                                        std::to_string(body.size()) +
                                        " bytes) is not a country code; ignored");
            if (callback) callback("");
            return;
        }
        if (!reply.empty() && reply != "0") {
            platform::Settings::SetString(LOCALE_KEY, reply);
            platform::Settings::SetString(LOCALE_TIME_KEY, std::to_string(platform::Clock::NowTicks()));
            platform::Settings::Save();
        }
        if (callback) callback(reply);
    };
    DownloadText(AppConfig::Get().webServiceHost + LOCALE_PATH, std::move(received));
}

void APIService::GetCountryFlag(const std::string& code, PictureCallback callback) {
    if (code.empty()) return;
    if (platform::TexturePtr cached = CacheUtils::ReadFlag(code)) {
        if (callback) callback(cached);
        return;
    }
    auto received = [code, callback = std::move(callback)](platform::TexturePtr picture) {
        if (picture) CacheUtils::AddFlag(code, *picture);
        if (callback) callback(picture);
    };
    DownloadImage(AppConfig::Get().webServiceHost + FLAG_PATH + PercentEncode(code), std::move(received));
}

// An inactive downloader could not run the task: the caller still hears of the failure
// rather than waiting for ever.
void APIService::DownloadText(const std::string& url, TextCallback callback) {
    if (!IsActiveAndEnabled()) {
        platform::Debug::LogWarning("web: GET " + url + " not started: the downloader is not active");
        if (callback) callback("");
        return;
    }
    StartCoroutine(_DownloadText(url, std::move(callback)));
}

void APIService::DownloadImage(const std::string& url, PictureCallback callback) {
    if (!IsActiveAndEnabled()) {
        platform::Debug::LogWarning("web: GET " + url + " not started: the downloader is not active");
        if (callback) callback(nullptr);
        return;
    }
    StartCoroutine(_DownloadImage(url, std::move(callback)));
}

platform::Task APIService::_DownloadText(std::string url, TextCallback callback) {
    platform::HttpRequestPtr request = platform::HttpClient::Get(url);
    auto finished = [request] { return request->IsDone(); };
    co_await platform::WaitUntil(finished);
    const platform::HttpResult& result = request->Result();
    // A failed request has been logged by the HTTP client already.
    if (callback) callback(result.ok ? result.Text() : std::string());
}

platform::Task APIService::_DownloadImage(std::string url, PictureCallback callback) {
    platform::HttpRequestPtr request = platform::HttpClient::Get(url);
    auto finished = [request] { return request->IsDone(); };
    co_await platform::WaitUntil(finished);
    const platform::HttpResult& result = request->Result();
    platform::TexturePtr picture;
    std::string why;
    if (result.ok && !(picture = DecodePicture(result.body, &why)))
        platform::Debug::LogWarning("web: GET " + url + ": the reply (" + std::to_string(result.body.size()) +
                                    " bytes) is refused: " + why);
    if (callback) callback(picture);
}

platform::TexturePtr APIService::DecodePicture(const std::vector<std::uint8_t>& body, std::string* why) {
    auto refuse = [why](std::string reason) -> platform::TexturePtr {
        if (why) *why = std::move(reason);
        return nullptr;
    };
    // A JPEG cut short still decodes (the missing rows come out grey): insist on its end
    // marker so that a truncated picture is a failed download and never reaches the cache.
    const bool isJpeg = body.size() >= 2 && body[0] == 0xFF && body[1] == 0xD8;
    if (isJpeg) {
        std::size_t end = body.size();
        while (end > 2 && (body[end - 1] == 0x00 || body[end - 1] == '\n' || body[end - 1] == '\r')) --end;
        if (end < 4 || body[end - 2] != 0xFF || body[end - 1] != 0xD9) return refuse("a JPEG cut short");
    }
    // A small body can still claim a huge picture (a compressed field of one colour): it is
    // refused before it is decoded into memory.
    if (auto size = PeekSize(body)) {
        if (size->first > MAX_PICTURE_SIDE || size->second > MAX_PICTURE_SIDE || size->first == 0 ||
            size->second == 0)
            return refuse("a picture of " + std::to_string(size->first) + " x " +
                          std::to_string(size->second) + " pixels (at most " +
                          std::to_string(MAX_PICTURE_SIDE) + " a side)");
    }
    if (platform::TexturePtr picture = platform::ImageCodec::Decode(body)) return picture;
    return refuse("not a picture");
}
