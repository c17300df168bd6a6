#pragma once
// The social-network bridge. Its login side is inert: it never logs in and reports no user.
// Profile pictures by id come through LoadAvatarUser.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/Texture.h"
#include "platform/scene/MonoSingleton.h"

class FBManager : public platform::MonoSingleton<FBManager> {
public:
    using LoginCallback = std::function<void(bool)>;
    using AvatarCallback = std::function<void(platform::TexturePtr)>;

    std::optional<std::map<std::string, std::string>> MeInfo;  // never filled
    bool IsInited = false;
    bool IsLogedin = false;
    std::string FbId;
    std::string Email;
    std::string Birthday;
    std::string Gender;

    // Keeps the callback and asks for "public_profile"; requests nothing, never calls back.
    void Login(LoginCallback callback);
    std::string GetUserName() const { return {}; }
    // Game time stands still while the network's overlay hides the game.
    void OnHideUnity(bool isGameShown);
    // Profile picture of a user by decimal id: from the avatar cache within the call, else
    // downloaded from the graph host, stored, and handed over on the main thread. "null" or
    // no id does nothing; a failed download never calls back.
    void LoadAvatarUser(const std::string& userId, AvatarCallback callback);
    void InitCallback() {}
    void AuthCallback() {}
    void GetMeInfo() {}

    const std::vector<std::string>& Permissions() const { return permissions; }
    bool HasPendingLogin() const { return static_cast<bool>(_callback); }

private:
    LoginCallback _callback;
    std::vector<std::string> permissions;
};
