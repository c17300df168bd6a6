// The menu's online screens against the real game server: sign-in and status, the two
// refusals, the 3-second retry, invitations, and the ranking pages.
#include <cmath>

#include "board/BoardManager.h"
#include "online/HomeReceiver.h"
#include "online/RankingDialog.h"
#include "online/RankingRow.h"
#include "online/messages/Messages.h"
#include "platform/app/Backend.h"
#include "platform/app/ScriptDriver.h"
#include "platform/core/Clock.h"
#include "server/storage/Storage.h"
#include "shell/ZervLoader.h"
#include "tests/online/screens/ScreensFixture.h"
#include "tests/server/TestClient.h"

namespace screens_test {
namespace {

using GomokuServer::Testing::TestClient;

constexpr const char* ONLINE = "Canvas/Main/OnlineButton";
constexpr const char* RANKING = "Canvas/Main/RankingButton";
constexpr const char* INVITE = "Canvas/Dialogs/InviteJoinRoomDialog";
constexpr const char* ROOM_GONE = "Canvas/Dialogs/RoomNotAvailableDialog";
constexpr const char* RANKS = "Canvas/Dialogs/RankingDialog";

std::string Lower(const platform::Color& c) {
    return std::to_string(static_cast<int>(c.r * 255 + 0.5f)) + "," +
           std::to_string(static_cast<int>(c.g * 255 + 0.5f)) + "," +
           std::to_string(static_cast<int>(c.b * 255 + 0.5f));
}
std::string CaptionColour(const char* button) {
    return Lower(
        SceneManager::FindByPath(std::string(button) + "/Label")->GetComponent<platform::Text>()->color);
}
const std::string CONNECTED = Lower(HomeScreen::CONNECTED_COLOR);
const std::string DISCONNECTED = Lower(HomeScreen::DISCONNECTED_COLOR);

class MenuOnlineTest : public ScreensTest {
protected:
    // Runs until the menu shows the state, recording the caption keys it showed on the way.
    bool PumpToState(const std::string& state, std::vector<std::string>* captions = nullptr,
                     double wall = 10) {
        return Pump(
            [&] {
                if (captions && (captions->empty() || captions->back() != Home()->CaptionKey()))
                    captions->push_back(Home()->CaptionKey());
                return State() == state;
            },
            wall);
    }
};

TEST_F(MenuOnlineTest, SignsInAsAGuestThenGoesOfflineAndRetriesEveryThreeSeconds) {
    StartServer();
    StartApp();
    std::vector<std::string> captions;
    ASSERT_TRUE(PumpToState("SignedIn", &captions));
    // The connection may open before or after the menu shows; either way it ends like this.
    ASSERT_GE(captions.size(), 2u);
    EXPECT_EQ(captions[captions.size() - 2], "signing");
    EXPECT_EQ(captions.back(), "play_online");
    for (size_t i = 0; i + 2 < captions.size(); ++i) EXPECT_EQ(captions[i], "disconnected");
    EXPECT_EQ(TextAt(std::string(ONLINE) + "/Label"), "Play online");
    EXPECT_TRUE(Usable(ONLINE));
    EXPECT_TRUE(Usable(RANKING));
    EXPECT_FALSE(At(std::string(ONLINE) + "/UnavailableCatcher")->ActiveSelf()) << "taps reach the button";
    EXPECT_FALSE(At(std::string(RANKING) + "/UnavailableCatcher")->ActiveSelf());
    EXPECT_EQ(CaptionColour(ONLINE), CONNECTED);
    EXPECT_EQ(CaptionColour(RANKING), CONNECTED);
    EXPECT_EQ(Home()->img->sprite, Home()->online);
    const std::string name = GomokuOnline::Me.Name;
    ASSERT_EQ(name.rfind("Guest", 0), 0u) << name;
    int number = std::stoi(name.substr(5));
    EXPECT_TRUE(number >= 1 && number <= 9999) << name;
    EXPECT_FALSE(GomokuOnline::Me.Id.empty());
    EXPECT_EQ(GomokuOnline::Me.CountryCode, "VN");  // the server's locale lookup over HTTP

    // Back from a game while still signed in: "signing" at once, "play_online" a frame later.
    ZervLoader::LoadScene(Scene::game);
    ASSERT_TRUE(Pump([] { return SceneManager::GetActiveScene()->GetName() == "game"; }));
    ZervLoader::LoadScene(Scene::menu);
    ASSERT_TRUE(Pump([] { return SceneManager::GetActiveScene()->GetName() == "menu" && Home(); }));
    // "signing" is replaced within that first frame, since the waiting task finds the
    // player signed in when it first resumes: no sign-in round trip.
    EXPECT_EQ(Home()->CaptionKey(), "play_online");
    EXPECT_EQ(State(), "SignedIn");
    EXPECT_EQ(GomokuOnline::Me.Name, name);

    // The server goes away: Offline, grey, unusable; the opponent is forgotten.
    GomokuOnline::Opponent.Id = "someone";
    int port = server->Port();
    server.reset();
    ASSERT_TRUE(PumpToState("Offline"));
    double closedAt = platform::Time::time;
    EXPECT_EQ(TextAt(std::string(ONLINE) + "/Label"), "Offline");
    EXPECT_FALSE(Usable(ONLINE));
    EXPECT_FALSE(Usable(RANKING));
    EXPECT_EQ(CaptionColour(ONLINE), DISCONNECTED);
    EXPECT_EQ(CaptionColour(RANKING), DISCONNECTED);
    EXPECT_EQ(Home()->img->sprite, Home()->offline);
    EXPECT_TRUE(GomokuOnline::Opponent.Id.empty());
    EXPECT_FALSE(GomokuOnline::instance()->IsSigned);
    // A tap on the unusable ranking button lands on its catcher and says why in a toast.
    platform::GameObject* catcher = At(std::string(RANKING) + "/UnavailableCatcher");
    ASSERT_TRUE(catcher && catcher->ActiveInHierarchy());
    catcher->GetComponent<platform::Button>()->OnPointerClick();
    Runtime::RunFrame();
    EXPECT_TRUE(At("Canvas/Dialogs/MsgText/Text")->ActiveInHierarchy());
    EXPECT_EQ(TextAt("Canvas/Dialogs/MsgText/Text"), "Not connected to the server");

    // Down for 7 s: attempts at 3 and 6 fail, the one at 9 s finds the server back.
    PumpGameSeconds(7);
    EXPECT_EQ(State(), "Offline");
    auto config = online_test::LocalGameServer::Defaults();
    config.port = port;
    StartServer(config);
    ASSERT_TRUE(Pump([] { return GomokuOnline::instance()->IsConnected(); }));
    double reconnectedAt = platform::Time::time - closedAt;
    EXPECT_GE(reconnectedAt, 9.0);
    EXPECT_LE(reconnectedAt, 9.5);
    EXPECT_TRUE(PumpToState("SignedIn"));
}

// Both refusals: the reason stays on the button, the client leaves by itself 3 s later and
// never tries again, not even after a game and back.
TEST_F(MenuOnlineTest, RefusedSignInShowsTheReasonAndStopsReconnecting) {
    struct Case {
        const char* what;
        bool maintenance;
        int minVersion;
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {"old client", false, 0x7FFFFFFF, "need_update_version",
         "A new version is out. Please update to keep playing online."},
        {"maintenance", true, 16777217, "server_maintenance",
         "The server is under maintenance. Please come back a little later."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto config = online_test::LocalGameServer::Defaults();
        config.maintenance = c.maintenance;
        config.minVersion = c.minVersion;
        StartServer(config);
        StartApp();
        ASSERT_TRUE(PumpToState("Refused"));
        double refusedAt = platform::Time::time;
        EXPECT_EQ(Home()->CaptionKey(), c.key);
        EXPECT_EQ(TextAt(std::string(ONLINE) + "/Label"), c.text);
        EXPECT_FALSE(Usable(ONLINE));
        EXPECT_FALSE(Usable(RANKING));
        EXPECT_FALSE(GomokuOnline::instance()->CanReconnect);
        ASSERT_TRUE(PumpToState("Offline"));
        // Not before the pause; after it, the close still has to travel (frames pass meanwhile).
        const double waited = platform::Time::time - refusedAt;
        EXPECT_GE(waited, HomeReceiver::DISCONNECT_AFTER_REFUSAL_SECONDS - 0.05);
        EXPECT_LT(waited, HomeReceiver::DISCONNECT_AFTER_REFUSAL_SECONDS + 1.0);
        EXPECT_EQ(TextAt(std::string(ONLINE) + "/Label"), c.text);
        EXPECT_EQ(CaptionColour(ONLINE), DISCONNECTED);
        PumpGameSeconds(8);
        EXPECT_FALSE(GomokuOnline::instance()->IsConnected());
        EXPECT_EQ(State(), "Offline");

        ZervLoader::LoadScene(Scene::game);
        ASSERT_TRUE(Pump([] { return SceneManager::GetActiveScene()->GetName() == "game"; }));
        ZervLoader::LoadScene(Scene::menu);
        ASSERT_TRUE(Pump([] { return SceneManager::GetActiveScene()->GetName() == "menu" && Home(); }));
        EXPECT_EQ(Home()->CaptionKey(), "connecting");
        EXPECT_FALSE(Usable(ONLINE));
        EXPECT_EQ(CaptionColour(ONLINE), DISCONNECTED);
        PumpGameSeconds(4);
        EXPECT_FALSE(GomokuOnline::instance()->IsConnected());
        StopApp();
        server.reset();
    }
}

// A player waiting alone in a room on another device, who invites everyone in the lobby.
class Inviter {
public:
    Inviter(int port, const std::string& device) : client(online_test::LocalGameServer::KEY) {
        EXPECT_TRUE(client.Connect(port));
        Pexa::SignInRequest signIn;
        signIn.RequestCode = Pexa::SignInRequest::SIGN_TYPE_GUEST;
        signIn.Version = 16777217;
        signIn.OS = 1;
        signIn.DeviceId = device;
        signIn.DeviceName = "test";
        signIn.Name = device;
        signIn.CountryCode = "KR";
        client.Send(signIn);
        auto answer = client.Expect<Pexa::SignInResponse>();
        EXPECT_TRUE(answer && answer->ResponseCode == Pexa::SignInResponse::SUCCESS);
        if (answer) name = answer->UserName;
        Pexa::MatchRoomRequest match;
        match.RequestCode = 1;
        client.Send(match);
        auto waiting = client.Expect<Pexa::MatchRoomResponse>();
        EXPECT_TRUE(waiting && waiting->ResponseCode == Pexa::MatchRoomResponse::WAIT_TO_MATCH);
    }
    void Invite() {
        Pexa::InviteJoinRoomRequest invite;
        invite.RequestCode = 6969;
        client.Send(invite);
    }
    void Leave() {
        Pexa::LeaveRoomRequest leave;
        leave.RequestCode = 6969;
        client.Send(leave);
        client.Expect<Pexa::LeaveRoomResponse>();
    }

    TestClient client;
    std::string name;
};

TEST_F(MenuOnlineTest, InvitationsAcceptedDeclinedTooLateAndSilenced) {
    auto config = online_test::LocalGameServer::Defaults();
    config.inviteIntervalSeconds = 0;
    StartServer(config);
    StartApp();
    ASSERT_TRUE(PumpToState("SignedIn"));
    auto openDialog = [] {
        return platform::ScriptDriver::ReadProperty(*SceneManager::FindByPath("Menu"), "openDialog")
            .value_or("?");
    };
    auto asked = [&] { return openDialog() == "invitation"; };

    {  // declined
        Inviter inviter(server->Port(), "inviter-declined");
        inviter.Invite();
        ASSERT_TRUE(Pump(asked));
        EXPECT_EQ(TextAt(std::string(INVITE) + "/Frame/Message"),
                  inviter.name + " invites you to a game. Join?");
        Press(std::string(INVITE) + "/Frame/NoButton");
        EXPECT_EQ(openDialog(), "none");
    }
    {  // accepted after the inviter has left: the room is gone
        Inviter inviter(server->Port(), "inviter-left");
        inviter.Invite();
        ASSERT_TRUE(Pump(asked));
        inviter.Leave();
        Press(std::string(INVITE) + "/Frame/YesButton");
        EXPECT_FALSE(Usable(std::string(INVITE) + "/Frame/YesButton"));
        EXPECT_FALSE(Usable(std::string(INVITE) + "/Frame/NoButton"));
        ASSERT_TRUE(Pump([&] { return openDialog() == "roomNotAvailable"; }));
        EXPECT_FALSE(At(INVITE)->ActiveSelf());
        Runtime::RunFrame();  // the notice's labels take their texts
        EXPECT_EQ(TextAt(std::string(ROOM_GONE) + "/Frame/Content"),
                  "Sorry, that game is no longer available.");
        Press(std::string(ROOM_GONE) + "/Frame/OkButton");
        EXPECT_EQ(openDialog(), "none");
    }
    {  // silenced: later invitations show nothing while the menu lasts
        Inviter inviter(server->Port(), "inviter-silenced");
        inviter.Invite();
        ASSERT_TRUE(Pump(asked));
        Press(std::string(INVITE) + "/Frame/DontShow");
        Press(std::string(INVITE) + "/Frame/NoButton");
        inviter.Invite();
        EXPECT_FALSE(Pump(asked, 1.0));
        inviter.Leave();
    }
    // A new menu forgets the switch; an accepted invitation takes the player into the room.
    platform::WeakRef<HomeScreen> oldMenu(Home());
    ZervLoader::LoadScene(Scene::menu);
    ASSERT_TRUE(Pump([&] { return !oldMenu && Home(); }));
    ASSERT_TRUE(PumpToState("SignedIn"));
    Inviter inviter(server->Port(), "inviter-accepted");
    inviter.Invite();
    ASSERT_TRUE(Pump(asked));
    Press(std::string(INVITE) + "/Frame/YesButton");
    ASSERT_TRUE(Pump([] { return SceneManager::GetActiveScene()->GetName() == "game"; }));
    EXPECT_EQ(BoardManager::chessMode, ChessMode::Online);
    EXPECT_EQ(GomokuOnline::Opponent.Name, inviter.name);
    EXPECT_FALSE(GomokuOnline::Opponent.Id.empty());
    EXPECT_EQ(GomokuOnline::Opponent.CountryCode, "KR");
    auto joined = inviter.client.Expect<Pexa::MatchRoomResponse>();
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->OpponentName, GomokuOnline::Me.Name);
    EXPECT_NE(joined->MeChess, GomokuOnline::MeChess);
}

// Fills the server's database before it starts: players "Player1", "Player2", ... with
// falling numbers of wins (Player1 the most), won within 7 days for the first weekPlayers,
// within 30 days for the next monthPlayers, within a year for the rest.
void FillRankings(const std::string& serverDir, int weekPlayers, int monthPlayers, int yearPlayers) {
    auto config = online_test::LocalGameServer::Defaults();
    config.dataDir = serverDir;
    std::string error;
    std::filesystem::create_directories(serverDir);
    auto storage = GomokuServer::OpenStorage(config, error);
    ASSERT_TRUE(storage) << error;
    auto loser = storage->FindOrCreateGuest({"loser-device", "test", "Loser", "US", 1});
    ASSERT_TRUE(loser);
    int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    int total = weekPlayers + monthPlayers + yearPlayers;
    for (int i = 0; i < total; ++i) {
        std::string device = "ranked-" + std::to_string(i);
        auto player = storage->FindOrCreateGuest(
            {device, "test", "Player" + std::to_string(i + 1), i % 2 ? "KR" : "VN", 1});
        ASSERT_TRUE(player);
        int64_t age = i < weekPlayers ? 3600 : i < weekPlayers + monthPlayers ? 20 * 86400 : 200 * 86400;
        for (int w = 0; w < total - i + 1; ++w)
            storage->RecordGame({player->userId, loser->userId, false, false, 9, "five", now - age - w});
    }
}

// The week holds 20 players, the month 21, the year 100: one page, two pages, five pages.
TEST_F(MenuOnlineTest, RankingPagesFromTheServer) {
    FillRankings(dataDir + "/server", 20, 1, 79);
    StartServer();
    StartApp();
    ASSERT_TRUE(PumpToState("SignedIn"));
    auto* dialog = At(RANKS)->GetComponent<RankingDialog>();
    auto prop = [&](const char* name) {
        return platform::ScriptDriver::ReadProperty(*At(RANKS), name).value_or("?");
    };
    auto listed = [&] { return prop("rankingState") != "loading"; };
    std::string list = std::string(RANKS) + "/Frame/List/Content/";

    Press(RANKING);
    ASSERT_TRUE(Pump(listed));
    EXPECT_EQ(prop("rankingState"), "list");
    EXPECT_EQ(prop("rankingPlaces"), "1-20");
    EXPECT_FALSE(At(std::string(RANKS) + "/Frame/Paging/NextButton")->ActiveSelf());
    EXPECT_FALSE(At(std::string(RANKS) + "/Frame/Paging/PreviousButton")->ActiveSelf());
    // Best first; medals for the first three, numbers from the fourth.
    EXPECT_EQ(TextAt(list + "Row1/Name"), "Player1");
    EXPECT_EQ(TextAt(list + "Row20/Name"), "Player20");
    EXPECT_TRUE(At(list + "Row3/Medal")->ActiveSelf());
    EXPECT_FALSE(At(list + "Row3/Rank")->ActiveSelf());
    EXPECT_EQ(dialog->rankingRows[2]->rankImage->sprite, dialog->medal3);
    EXPECT_FALSE(At(list + "Row4/Medal")->ActiveSelf());
    EXPECT_EQ(TextAt(list + "Row4/Rank"), "4");
    EXPECT_EQ(TextAt(list + "Row1/Wins"), "101");

    Press(std::string(RANKS) + "/Frame/Tabs/Tab2");
    ASSERT_TRUE(Pump(listed));
    EXPECT_EQ(prop("rankingPlaces"), "1-20");
    EXPECT_TRUE(Usable(std::string(RANKS) + "/Frame/Paging/NextButton"));
    EXPECT_FALSE(Usable(std::string(RANKS) + "/Frame/Paging/PreviousButton"));
    EXPECT_TRUE(At(std::string(RANKS) + "/Frame/Paging/PreviousButton")->ActiveSelf());
    EXPECT_EQ(TextAt(std::string(RANKS) + "/Frame/Paging/Page"), "1 / 2");
    Press(std::string(RANKS) + "/Frame/Paging/NextButton");
    EXPECT_EQ(prop("rankingPlaces"), "21-21");
    EXPECT_EQ(prop("rankingPage"), "2");
    EXPECT_TRUE(Usable(std::string(RANKS) + "/Frame/Paging/PreviousButton"));
    EXPECT_FALSE(Usable(std::string(RANKS) + "/Frame/Paging/NextButton"));
    EXPECT_EQ(dialog->parent->sizeDelta.y, RankingDialog::ROW_HEIGHT);

    Press(std::string(RANKS) + "/Frame/Tabs/Tab3");
    ASSERT_TRUE(Pump(listed));
    EXPECT_EQ(prop("rankingPlaces"), "1-20");
    EXPECT_EQ(prop("rankingPage"), "1");
    EXPECT_EQ(TextAt(std::string(RANKS) + "/Frame/Paging/Page"), "1 / 5");
    for (int page = 2; page <= 5; ++page) Press(std::string(RANKS) + "/Frame/Paging/NextButton");
    EXPECT_EQ(prop("rankingPlaces"), "81-100");
    EXPECT_EQ(TextAt(list + "Row100/Name"), "Player100");
    EXPECT_EQ(dialog->tabs[2]->color, RankingDialog::TAB_CHECKED);
    EXPECT_EQ(dialog->tabs[0]->color, RankingDialog::TAB_UNCHECKED);

    // Closed and opened again: the week's list (from the cache), tab colours untouched.
    Press(std::string(RANKS) + "/Frame/OkButton");
    EXPECT_FALSE(At(RANKS)->ActiveSelf());
    Press(RANKING);
    ASSERT_TRUE(Pump(listed));
    EXPECT_EQ(prop("rankingPlaces"), "1-20");
    EXPECT_EQ(TextAt(list + "Row20/Name"), "Player20");
    EXPECT_EQ(dialog->tabs[2]->color, RankingDialog::TAB_CHECKED);
}

TEST_F(MenuOnlineTest, RankingOfAnEmptyServerSaysSo) {
    StartServer();
    StartApp();
    ASSERT_TRUE(PumpToState("SignedIn"));
    Press(RANKING);
    auto* dialog = At(RANKS)->GetComponent<RankingDialog>();
    ASSERT_TRUE(Pump([&] { return !dialog->IsLoading(); }));
    EXPECT_EQ(dialog->StateName(), "empty");
    EXPECT_TRUE(At(std::string(RANKS) + "/Frame/List/NoData")->ActiveSelf());
    EXPECT_FALSE(At(std::string(RANKS) + "/Frame/List/Loading")->ActiveSelf());
    EXPECT_TRUE(dialog->rankingRows.empty());
}

// Open while the screen turns, the dialog takes the form (tall in portrait, low and wide in
// landscape) and the places of one opened in the new shape.
TEST_F(MenuOnlineTest, RankingDialogTurnedTakesTheFormOfTheNewShape) {
    const std::string frame = std::string(RANKS) + "/Frame";
    const std::vector<std::string> parts = {"",        "/Title", "/Tabs/Tab1", "/Tabs/Tab3",
                                            "/Header", "/List",  "/Paging",    "/OkButton"};
    auto places = [&] {
        std::vector<platform::Rect> rects;
        for (const std::string& part : parts)
            rects.push_back(At(frame + part)->GetComponent<platform::RectTransform>()->ScreenRect());
        return rects;
    };
    auto open = [&] {
        Press(RANKING);
        auto* dialog = At(RANKS)->GetComponent<RankingDialog>();
        ASSERT_TRUE(Pump([&] { return !dialog->IsLoading(); }));
    };
    StartServer();
    const int shapes[2][2] = {{1334, 750}, {750, 1334}};
    std::vector<platform::Rect> opened[2];
    for (int i = 0; i < 2; ++i) {
        StartApp(shapes[i][0], shapes[i][1]);
        ASSERT_TRUE(PumpToState("SignedIn"));
        ASSERT_NO_FATAL_FAILURE(open());
        opened[i] = places();
        if (i == 0) StopApp();
    }
    EXPECT_GT(opened[0][0].width, opened[0][0].height) << "landscape: the low, wide card";
    EXPECT_LT(opened[1][0].width, opened[1][0].height) << "portrait: the tall card";
    for (int i : {0, 1}) {
        SCOPED_TRACE(std::to_string(shapes[i][0]) + "x" + std::to_string(shapes[i][1]));
        std::string error;
        ASSERT_TRUE(Runtime::GetBackend()->Resize(shapes[i][0], shapes[i][1], error)) << error;
        PumpGameSeconds(0.1);
        ASSERT_TRUE(At(RANKS)->ActiveSelf()) << "the dialog stays open";
        const std::vector<platform::Rect> turned = places();
        for (size_t p = 0; p < parts.size(); ++p)
            EXPECT_TRUE(std::fabs(turned[p].x - opened[i][p].x) < 1 &&
                        std::fabs(turned[p].y - opened[i][p].y) < 1 &&
                        std::fabs(turned[p].width - opened[i][p].width) < 1 &&
                        std::fabs(turned[p].height - opened[i][p].height) < 1)
                << "Frame" << parts[p] << " at " << turned[p].x << "," << turned[p].y << " "
                << turned[p].width << "x" << turned[p].height << ", opened in this shape at "
                << opened[i][p].x << "," << opened[i][p].y << " " << opened[i][p].width << "x"
                << opened[i][p].height;
    }
}

}  // namespace
}  // namespace screens_test
