#include "online/HomeScreen.h"

#include "data/LanguageManager.h"
#include "data/Localization.h"
#include "online/APIService.h"
#include "online/GomokuOnline.h"
#include "online/InviteJoinRoomDialog.h"
#include "online/RankingDialog.h"
#include "online/RankingRow.h"
#include "online/messages/Messages.h"
#include "platform/app/ScriptDriver.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Application.h"
#include "shell/MsgText.h"

namespace {

constexpr int CAPTION_MIN_FONT = 18;

// Built when the locale lookup answers: the screen may be gone by then, so nothing of it is
// captured. A fresh guest number is drawn for every request.
void SendGuestSignIn(const std::string& countryCode) {
    GomokuOnline* online = GomokuOnline::instance();
    GomokuOnline::Me.CountryCode = countryCode;
    Pexa::SignInRequest request;
    request.RequestCode = Pexa::SignInRequest::SIGN_TYPE_GUEST;
    request.Version = online->Version();
    request.OS = 1;
    request.DeviceId = platform::SystemInfo::DeviceUniqueIdentifier();
    request.DeviceName = platform::SystemInfo::DeviceName();
    request.Name = "Guest" + std::to_string(platform::Random::Range(1, HomeScreen::GUEST_NUMBER_MAX + 1));
    request.CountryCode = countryCode;
    online->SendData(request);
}

}  // namespace

const char* HomeScreen::StateName(OnlineState s) {
    switch (s) {
        case OnlineState::Offline:
            return "Offline";
        case OnlineState::SigningIn:
            return "SigningIn";
        case OnlineState::SignedIn:
            return "SignedIn";
        case OnlineState::Refused:
            return "Refused";
    }
    return "Offline";
}

void HomeScreen::OnEnable() {
    if (playOnlineText && captionFontSize == 0) captionFontSize = playOnlineText->fontSize;
    SetCaption("connecting");
    OnNetworkStatusChanged(GomokuOnline::instance()->IsConnected());
}

void HomeScreen::OnNetworkStatusChanged(bool connected) {
    GomokuOnline* facade = GomokuOnline::instance();
    if (connected) {
        if (img) img->sprite = online;
        if (playOnlineText) playOnlineText->color = CONNECTED_COLOR;
        SetCaption("connected");
        if (!facade->IsSigned) APIService::instance()->GetLocale(SendGuestSignIn);
        StopCoroutine(waitToSignedin);
        waitToSignedin = StartCoroutine(_WaitToSignedin());
        return;
    }
    facade->IsSigned = false;
    state = OnlineState::Offline;
    StopCoroutine(waitToSignedin);
    if (img) img->sprite = offline;
    SetButtons(false, false);
    if (playOnlineText) playOnlineText->color = DISCONNECTED_COLOR;
    // After a refusal the refusal text stays: the player must see why nothing happens.
    if (facade->CanReconnect) SetCaption("disconnected");
    if (rankingText && playOnlineText) rankingText->color = playOnlineText->color;
    GomokuOnline::Opponent.Id.clear();
    StopCoroutine(waitToReconnect);
    waitToReconnect = StartCoroutine(_WaitToReconnect());
}

platform::Task HomeScreen::_WaitToSignedin() {
    state = OnlineState::SigningIn;
    SetCaption("signing");
    if (onlineButton) onlineButton->SetInteractable(false);
    auto signedIn = [] { return GomokuOnline::instance()->IsSigned; };
    co_await platform::WaitUntil(signedIn);
    state = OnlineState::SignedIn;
    SetButtons(true, true);
    SetCaption("play_online");
    if (rankingText && playOnlineText) rankingText->color = playOnlineText->color;
    waitToSignedin = 0;
}

platform::Task HomeScreen::_WaitToReconnect() {
    co_await platform::WaitForSeconds(RECONNECT_SECONDS);
    waitToReconnect = 0;
    GomokuOnline* facade = GomokuOnline::instance();
    if (!facade->IsConnected() && facade->CanReconnect) facade->ReConnect();
}

void HomeScreen::OnNeedUpdateVersion() {
    state = OnlineState::Refused;
    StopCoroutine(waitToSignedin);  // a refused client never becomes signed in on this connection
    SetCaption("need_update_version");
}

void HomeScreen::OnServerMaintenance() {
    state = OnlineState::Refused;
    StopCoroutine(waitToSignedin);
    SetCaption("server_maintenance");
}

void HomeScreen::OnInviteJoinRoom(const std::string& inviterName) {
    if (inviteDialog) inviteDialog->Show(inviterName);
}

void HomeScreen::OnRoomNotAvailable() {
    if (inviteDialog && inviteDialog->IsShown()) inviteDialog->Hide();
    if (roomNotAvailableDialog) roomNotAvailableDialog->SetActive(true);
}

void HomeScreen::SetButtons(bool onlineUsable, bool rankingUsable) {
    if (onlineButton) onlineButton->SetInteractable(onlineUsable);
    if (rankingButton) rankingButton->SetInteractable(rankingUsable);
}

void HomeScreen::SetCaption(const std::string& key) {
    captionKey = key;
    if (!playOnlineText) return;
    // A localized label also follows later language changes.
    if (auto* localization = playOnlineText->GetComponent<Localization>()) localization->key = key;
    playOnlineText->SetText(LanguageManager::instance()->GetStringByKey(key));
    FitCaption();
}

void HomeScreen::LateUpdate() {
    if (playOnlineText && playOnlineText->GetText() != fittedText) FitCaption();
    SyncCatchers();
}

void HomeScreen::SyncCatchers() {
    for (auto [button, catcher] :
         {std::pair{onlineButton, onlineCatcher}, std::pair{rankingButton, rankingCatcher}})
        if (button && catcher) {
            const bool wanted = !button->IsInteractable();
            if (catcher->GetGameObject()->ActiveSelf() != wanted) catcher->GetGameObject()->SetActive(wanted);
        }
}

std::string HomeScreen::UnavailableReasonKey() const {
    // While connecting or offline the caption says only "Offline": the toast says more.
    if (captionKey.empty() || captionKey == "connecting" || captionKey == "disconnected")
        return "not_connected";
    return captionKey;
}

void HomeScreen::OnUnavailableTap() {
    if (MsgText* toast = MsgText::instance())
        toast->Show(LanguageManager::instance()->GetStringByKey(UnavailableReasonKey()), TOAST_SECONDS);
}

void HomeScreen::FitCaption() {
    if (!playOnlineText || captionFontSize == 0) return;
    fittedText = playOnlineText->GetText();
    playOnlineText->wrap = true;
    float height = playOnlineText->GetRect()->GetSize().y;
    int size = captionFontSize;
    playOnlineText->fontSize = size;
    while (size > CAPTION_MIN_FONT && playOnlineText->PreferredHeight() > height)
        playOnlineText->fontSize = --size;
}

// Script properties. On the object holding HomeScreen (Menu): onlineState (Offline,
// SigningIn, SignedIn, Refused), signedIn, caption (the key of the online button's text)
// and openDialog (none, invitation, roomNotAvailable, ranking). On the ranking dialog's
// object: rankingState (loading, empty, list), rankingRows (rows shown), rankingPage,
// rankingPlaces ("21-21", or "none").
void RegisterOnlineScriptProperties() {
    static bool done = false;
    if (done) return;
    done = true;
    using platform::ScriptDriver;
    auto home = [](auto read) {
        return [read](platform::GameObject& o) -> std::optional<std::string> {
            if (auto* screen = o.GetComponent<HomeScreen>()) return read(*screen);
            return std::nullopt;
        };
    };
    ScriptDriver::RegisterProperty(
        "onlineState", home([](HomeScreen& h) { return std::string(HomeScreen::StateName(h.State())); }));
    ScriptDriver::RegisterProperty(
        "signedIn",
        home([](HomeScreen&) { return std::string(GomokuOnline::instance()->IsSigned ? "true" : "false"); }));
    ScriptDriver::RegisterProperty("caption", home([](HomeScreen& h) { return h.CaptionKey(); }));
    ScriptDriver::RegisterProperty("openDialog", home([](HomeScreen& h) {
                                       if (h.inviteDialog && h.inviteDialog->IsShown())
                                           return std::string("invitation");
                                       if (h.roomNotAvailableDialog && h.roomNotAvailableDialog->ActiveSelf())
                                           return std::string("roomNotAvailable");
                                       auto* ranking = platform::FindObjectOfType<RankingDialog>(true);
                                       if (ranking && ranking->GetGameObject()->ActiveSelf())
                                           return std::string("ranking");
                                       return std::string("none");
                                   }));
    auto ranking = [](auto read) {
        return [read](platform::GameObject& o) -> std::optional<std::string> {
            if (auto* dialog = o.GetComponent<RankingDialog>()) return read(*dialog);
            return std::nullopt;
        };
    };
    ScriptDriver::RegisterProperty("rankingState", ranking([](RankingDialog& d) { return d.StateName(); }));
    ScriptDriver::RegisterProperty(
        "rankingRows", ranking([](RankingDialog& d) { return std::to_string(d.rankingRows.size()); }));
    ScriptDriver::RegisterProperty("rankingPage",
                                   ranking([](RankingDialog& d) { return std::to_string(d.page); }));
    ScriptDriver::RegisterProperty("rankingPlaces", ranking([](RankingDialog& d) {
                                       if (d.rankingRows.empty()) return std::string("none");
                                       auto place = [](RankingRow* r) {
                                           return r->GetGameObject()->GetName().substr(3);
                                       };  // "Row21" -> "21"
                                       return place(d.rankingRows.front()) + "-" +
                                              place(d.rankingRows.back());
                                   }));
}

namespace {
// Scripts may name these before the menu exists (a `waitfor` from the first frame); the menu
// scene's reference to HomeScreen keeps this file, and so this registrar, in the link.
[[maybe_unused]] const bool onlinePropertiesRegistered = (RegisterOnlineScriptProperties(), true);
}  // namespace
