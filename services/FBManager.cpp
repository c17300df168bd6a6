#include "services/FBManager.h"

#include <cstdint>
#include <optional>

#include "data/AppConfig.h"
#include "data/CacheUtils.h"
#include "online/APIService.h"
#include "platform/core/Log.h"
#include "platform/core/Parse.h"
#include "platform/core/Time.h"

void FBManager::Login(LoginCallback callback) {
    _callback = std::move(callback);
    permissions = {"public_profile"};
}

void FBManager::OnHideUnity(bool isGameShown) {
    platform::Time::timeScale = isGameShown ? 1.0f : 0.0f;
}

void FBManager::LoadAvatarUser(const std::string& userIdIn, AvatarCallback callback) {
    std::string userId = userIdIn;
    if (userId.empty() && MeInfo) {
        auto it = MeInfo->find("id");
        if (it != MeInfo->end()) userId = it->second;
    }
    if (userId.empty() || userId == "null") return;
    std::optional<std::int64_t> parsed = platform::ParseWhole<std::int64_t>(userId);
    if (!parsed) {
        platform::Debug::LogWarning("social: avatar id \"" + userId + "\" is not a number; not looked up");
        return;
    }
    const std::int64_t id = *parsed;
    if (platform::TexturePtr cached = CacheUtils::ReadFBAvatar(id)) {
        if (callback) callback(cached);
        return;
    }
    // A failed download stays silent (the downloader logs it): no callback, nothing cached,
    // and the next request tries again.
    auto received = [id, callback = std::move(callback)](platform::TexturePtr picture) {
        if (!picture) return;
        CacheUtils::AddFbAvatar(id, *picture);
        if (callback) callback(picture);
    };
    APIService::instance()->DownloadImage(AppConfig::Get().graphHost + "/" + userId + "/picture?type=large",
                                          std::move(received));
}
