#pragma once
// The menu's online controls: the status picture and captions of the online and ranking
// buttons, which are usable only once signed in; the guest sign-in whenever a connection is
// open and the client is not signed in; a reconnect every 3 seconds while the connection is
// down and reconnecting is allowed; the menu's invitation dialog and room-gone notice.
#include <string>

#include "platform/render/Texture.h"
#include "platform/scene/Component.h"
#include "platform/tasks/Task.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class InviteJoinRoomDialog;

class HomeScreen : public platform::Component {
public:
    // What the player sees; scripts and tests read it as onlineState.
    enum class OnlineState { Offline, SigningIn, SignedIn, Refused };

    static constexpr float RECONNECT_SECONDS = 3;
    static constexpr float TOAST_SECONDS = 2;
    static constexpr platform::Color CONNECTED_COLOR = platform::Color::FromBytes(225, 225, 225, 255);
    static constexpr platform::Color DISCONNECTED_COLOR = platform::Color::FromBytes(113, 113, 113, 255);
    static constexpr int GUEST_NUMBER_MAX = 9999;

    platform::Image* img = nullptr;
    platform::Button* onlineButton = nullptr;
    platform::Button* rankingButton = nullptr;
    platform::Text* playOnlineText = nullptr;
    platform::Text* rankingText = nullptr;
    platform::SpritePtr online, offline;
    InviteJoinRoomDialog* inviteDialog = nullptr;
    platform::GameObject* roomNotAvailableDialog = nullptr;
    // Transparent buttons over the online and ranking buttons, active while those are
    // unusable: a disabled button takes no click, and the tap must still get an answer.
    platform::Button* onlineCatcher = nullptr;
    platform::Button* rankingCatcher = nullptr;

    void OnNetworkStatusChanged(bool connected);
    void OnNeedUpdateVersion();
    void OnServerMaintenance();
    void OnInviteJoinRoom(const std::string& inviterName);
    void OnRoomNotAvailable();
    // A tap on an unusable online or ranking button: a toast saying why.
    void OnUnavailableTap();
    // The key of that toast's text: the refusal or sign-in caption, else "not_connected".
    std::string UnavailableReasonKey() const;

    OnlineState State() const { return state; }
    static const char* StateName(OnlineState s);
    // The key of the caption's current text ("signing", "play_online", ...).
    const std::string& CaptionKey() const { return captionKey; }

protected:
    void OnEnable() override;
    void LateUpdate() override;

private:
    void SetCaption(const std::string& key);
    // Long captions (the two refusals) wrap and shrink until they fit the button.
    void FitCaption();
    void SetButtons(bool onlineUsable, bool rankingUsable);
    // Each catcher is active exactly while its button is unusable.
    void SyncCatchers();
    platform::Task _WaitToSignedin();
    platform::Task _WaitToReconnect();

    OnlineState state = OnlineState::Offline;
    std::string captionKey;
    std::string fittedText;   // the caption text FitCaption last measured
    int captionFontSize = 0;  // the size the scene gave the caption
    platform::TaskHandle waitToSignedin = 0;
    platform::TaskHandle waitToReconnect = 0;
};

// Script properties of the menu's online screens. On Menu (the HomeScreen's object):
// onlineState (Offline, SigningIn, SignedIn, Refused), signedIn, caption (key of the online
// button's text), openDialog (none, invitation, roomNotAvailable, ranking). On
// Canvas/Dialogs/RankingDialog: rankingState (loading, empty, list), rankingRows, rankingPage,
// rankingPlaces ("21-21" or "none"). Registered at start-up; calling it again does nothing.
void RegisterOnlineScriptProperties();
