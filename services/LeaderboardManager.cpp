#include "services/LeaderboardManager.h"

#include "data/AppConfig.h"
#include "data/GameData.h"
#include "online/APIService.h"
#include "platform/core/Log.h"
#include "platform/image/ImageCodec.h"
#include "platform/services/Settings.h"

LeaderboardManager::LeaderboardManager() : LEADERBOARD_ID(AppConfig::Get().leaderboardId) {}

void LeaderboardManager::Start() {
    if (platform::Settings::GetInt(SIGNIN_KEY, 0) == 1) Connect();
}

void LeaderboardManager::Connect() {
    if (!java) return;
    java->CallStatic("connect");
    platform::Settings::SetInt(SIGNIN_KEY, 1);
    platform::Settings::Save();
}

bool LeaderboardManager::IsSignedIn() {
    return java ? java->CallStaticBool("isSignedIn") : false;
}

void LeaderboardManager::ShowLeaderBoard() {
    if (!IsSignedIn()) {
        Connect();
        return;
    }
    java->CallStatic("showLeaderboard", LEADERBOARD_ID);
}

void LeaderboardManager::SubmitScore(long score) {
    if (java) java->CallStatic("submitScore", LEADERBOARD_ID, static_cast<std::int64_t>(score));
}

std::string LeaderboardManager::GetPlayerName() {
    return java ? java->CallStaticString("getPlayerName") : "";
}

std::string LeaderboardManager::GetPlayerPicture() {
    return java ? java->CallStaticString("getPlayerPicture") : "";
}

void LeaderboardManager::GetPlayerAvatar(PictureCallback callback) {
    std::string address = GetPlayerPicture();
    if (address.empty()) return;
    // The callback gets nullptr after a failed download, so a caller can fall back to its
    // default picture.
    APIService::instance()->DownloadImage(address, std::move(callback));
}

void LeaderboardManager::OnPLayerPhotoLoaded(const std::string& img) {
    std::string bytes;
    if (!GameData::TryBase64Decode(img, bytes)) return;
    platform::TexturePtr picture =
        platform::ImageCodec::Decode(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    if (iosCallback) iosCallback(picture);
}
