#pragma once
// The platform's game-services leaderboard, reached through a native bridge called by method
// name. No bridge is attached in these builds, so every operation takes its fallback path.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/render/Texture.h"
#include "platform/scene/MonoSingleton.h"

// The native side: static methods called by name ("connect", "isSignedIn",
// "showLeaderboard", "submitScore", "getPlayerName", "getPlayerPicture").
class LeaderboardBridge {
public:
    virtual ~LeaderboardBridge() = default;
    virtual void CallStatic(const std::string& method) = 0;
    virtual void CallStatic(const std::string& method, const std::string& id) = 0;
    virtual void CallStatic(const std::string& method, const std::string& id, std::int64_t score) = 0;
    virtual bool CallStaticBool(const std::string& method) = 0;
    virtual std::string CallStaticString(const std::string& method) = 0;
};

class LeaderboardManager : public platform::MonoSingleton<LeaderboardManager> {
public:
    static constexpr const char* SIGNIN_KEY = "isGameSignin";
    using PictureCallback = std::function<void(platform::TexturePtr)>;

    LeaderboardBridge* java = nullptr;  // nothing attaches one
    const std::string LEADERBOARD_ID;
    PictureCallback iosCallback;

    LeaderboardManager();

    void Connect();
    bool IsSignedIn();
    void ShowLeaderBoard();
    void SubmitScore(long score);
    std::string GetPlayerName();
    std::string GetPlayerPicture();
    // Downloads the player's picture when the bridge names one and passes it on (nullptr
    // after a failed download); with no address it never calls back.
    void GetPlayerAvatar(PictureCallback callback);
    void OnPLayerPhotoLoaded(const std::string& img);

protected:
    void Start() override;
};
