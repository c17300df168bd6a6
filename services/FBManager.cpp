#include "services/FBManager.h"

#include <charconv>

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
    long long id = 0;
    auto [end, error] = std::from_chars(userId.data(), userId.data() + userId.size(), id);
    if (error != std::errc() || end != userId.data() + userId.size()) return;
    // The avatar cache and the picture download come with the online client; until then
    // no picture is found and the callback is not called.
    (void)callback;
}
