// Not a check: writes the online screens of the menu as PNGs for a person to look at, in
// portrait and landscape and in several languages. Run on demand:
//   SCREENS_OUT=/tmp/shots online_screens_tests --gtest_also_run_disabled_tests
//   --gtest_filter='*Screenshots*'
#include <nlohmann/json.hpp>

#include "data/CacheUtils.h"
#include "data/LanguageManager.h"
#include "online/HomeReceiver.h"
#include "online/RankingDialog.h"
#include "online/messages/Messages.h"
#include "platform/app/Backend.h"
#include "platform/core/Clock.h"
#include "tests/online/screens/ScreensFixture.h"

namespace screens_test {
namespace {

platform::Texture2D Swatch(int w, int h, int seed) {
    std::vector<std::uint8_t> px(w * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &px[(y * w + x) * 4];
            bool band = (y * 3 / h) % 2 == 0;
            p[0] = static_cast<std::uint8_t>(band ? 40 + seed * 37 : 230);
            p[1] = static_cast<std::uint8_t>(band ? 90 + seed * 53 : 200 - seed * 11);
            p[2] = static_cast<std::uint8_t>(band ? 160 - seed * 29 : 60 + x);
            p[3] = 255;
        }
    return platform::Texture2D(w, h, px);
}

class ScreenshotsTest : public ScreensTest {
protected:
    void Shot(const std::string& name) {
        Runtime::RunFrames(3);
        std::string error;
        std::string path = out + "/" + name + ".png";
        ASSERT_TRUE(Runtime::GetBackend()->SaveScreenshot(path, error)) << error;
    }
    std::string out = getenv("SCREENS_OUT") ? getenv("SCREENS_OUT") : "/tmp/online-screens";
};

TEST_F(ScreenshotsTest, DISABLED_Screenshots) {
    std::filesystem::create_directories(out);
    const char* codes[] = {"BR", "VN", "JP", "RU", "KR", "US", "CN", "TW"};
    nlohmann::json rows = nlohmann::json::array();
    const char* names[] = {"Guest4821", "Nguyễn Văn An", "さくら",
                           "Дмитрий",   "김민준",        "WWWWWWWWWWWWWWWWWWWWWWWW",
                           "李小龙",    "陳美玲"};
    for (int i = 0; i < 21; ++i)
        rows.push_back({{"locale", codes[i % 8]},
                        {"userName", names[i % 8]},
                        {"winAmount", 1234 - i * 37},
                        {"fbId", std::to_string(500 + i)}});
    auto config = online_test::LocalGameServer::Defaults();
    StartServer(config);
    struct Size {
        const char* name;
        int w, h;
    };
    for (Size size : {Size{"portrait", 750, 1334}, Size{"landscape", 1334, 750}}) {
        for (const char* lang : {"en", "ru", "jp", "vi", "kr"}) {
            std::string tag = std::string(size.name) + "-" + lang + "-";
            StartAppIn(lang, size.w, size.h);
            for (int i = 0; i < 21; ++i) CacheUtils::AddFbAvatar(500 + i, Swatch(128, 128, i % 5));
            for (int i = 0; i < 8; ++i) CacheUtils::AddFlag(codes[i], Swatch(64, 48, i));
            platform::Settings::SetString(RankingDialog::REQUESTS[0], rows.dump());
            platform::Settings::SetString(std::string(RankingDialog::REQUESTS[0]) + "_time",
                                          std::to_string(platform::Clock::NowTicks()));
            ASSERT_TRUE(Pump([] { return State() == "SignedIn"; }));
            PumpGameSeconds(1);
            Shot(tag + "menu-signed-in");
            Home()->OnServerMaintenance();
            Shot(tag + "menu-maintenance");
            Home()->OnNeedUpdateVersion();
            Shot(tag + "menu-update");
            auto* receiver = At("Menu")->GetComponent<HomeReceiver>();
            Pexa::InviteJoinRoomResponse invite;
            invite.InviterName = "Guest4821";
            receiver->OnHandleMessage(invite);
            Shot(tag + "invitation");
            Pexa::AnswerJoinRoomResponse gone;
            gone.ResponseCode = Pexa::AnswerJoinRoomResponse::FAIL;
            receiver->OnHandleMessage(gone);
            Shot(tag + "room-gone");
            At("Canvas/Dialogs/RoomNotAvailableDialog")->SetActive(false);
            At("Canvas/Dialogs/RankingDialog")->SetActive(true);
            Shot(tag + "ranking");
            At("Canvas/Dialogs/RankingDialog")->GetComponent<RankingDialog>()->OnNextButton();
            Shot(tag + "ranking-page2");
            At("Canvas/Dialogs/RankingDialog")->GetComponent<RankingDialog>()->OnTab3();
            Shot(tag + "ranking-year-loading-or-empty");
            At("Canvas/Dialogs/RankingDialog")->SetActive(false);
            server.reset();
            ASSERT_TRUE(Pump([] { return State() == "Offline"; }));
            Shot(tag + "menu-offline");
            StopApp();
            StartServer(config);
        }
    }
}

}  // namespace
}  // namespace screens_test
