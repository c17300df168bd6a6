// The ranking dialog fed scripted replies through the hour-long reply cache, with no server:
// empty and broken replies, a reply far too long, fields of the wrong type, hostile names.
#include <nlohmann/json.hpp>

#include "online/RankingDialog.h"
#include "online/RankingRow.h"
#include "platform/core/Clock.h"
#include "tests/online/screens/ScreensFixture.h"

namespace screens_test {
namespace {

constexpr const char* RANKS = "Canvas/Dialogs/RankingDialog";
const std::string LIST = std::string(RANKS) + "/Frame/List/Content/";

class RankingRepliesTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        WriteOfflineConfig(9);  // the discard port: nothing answers
        StartApp();
        dialog = At(RANKS)->GetComponent<RankingDialog>();
    }
    // The week's reply as if the server had sent it a minute ago.
    static void CacheReply(const std::string& reply) {
        platform::Settings::SetString(RankingDialog::REQUESTS[0], reply);
        platform::Settings::SetString(
            std::string(RankingDialog::REQUESTS[0]) + "_time",
            std::to_string(platform::Clock::NowTicks() - platform::Clock::TICKS_PER_MINUTE));
    }
    void Open() {
        At(RANKS)->SetActive(false);
        At(RANKS)->SetActive(true);
        Runtime::RunFrame();
    }
    RankingDialog* dialog = nullptr;
};

std::string Rows(int n) {
    nlohmann::json rows = nlohmann::json::array();
    for (int i = 0; i < n; ++i)
        rows.push_back({{"locale", "VN"},
                        {"userName", "P" + std::to_string(i + 1)},
                        {"winAmount", n - i},
                        {"fbId", "0"}});
    return rows.dump();
}

TEST_F(RankingRepliesTest, RepliesWithoutAListShowTheEmptyNotice) {
    struct Case {
        const char* what;
        std::string reply;
        const char* logged;
    };
    const Case cases[] = {
        {"empty list", "[]", ""},
        {"error object", R"({"error":"too many requests"})", "the reply is an object"},
        {"not JSON", "<html>502</html>", "the reply is not JSON"},
        {"a number", "42", "the reply is not a list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CaptureLog();
        logLines.clear();
        CacheReply(c.reply);
        Open();
        EXPECT_EQ(dialog->StateName(), "empty");
        EXPECT_TRUE(dialog->rankingRows.empty());
        EXPECT_TRUE(At(std::string(RANKS) + "/Frame/List/NoData")->ActiveSelf());
        EXPECT_FALSE(At(std::string(RANKS) + "/Frame/List/Loading")->ActiveSelf());
        EXPECT_FALSE(At(std::string(RANKS) + "/Frame/Paging/NextButton")->ActiveSelf());
        EXPECT_EQ(TextAt(std::string(RANKS) + "/Frame/List/NoData"), "No rankings to show right now.");
        if (*c.logged) EXPECT_TRUE(Logged(c.logged));
    }
}

TEST_F(RankingRepliesTest, NoAnswerAtAllEndsTheLoadingWithTheEmptyNotice) {
    platform::Settings::DeleteKey(RankingDialog::REQUESTS[0]);
    Open();
    EXPECT_EQ(dialog->StateName(), "loading");
    PumpGameSeconds(RankingDialog::REPLY_TIMEOUT_SECONDS - 0.5);
    EXPECT_EQ(dialog->StateName(), "loading");
    PumpGameSeconds(0.6);
    EXPECT_EQ(dialog->StateName(), "empty");
    EXPECT_TRUE(At(std::string(RANKS) + "/Frame/List/NoData")->ActiveSelf());
}

TEST_F(RankingRepliesTest, AFiveThousandRowReplyIsCutAndPaged) {
    CaptureLog();
    CacheReply(Rows(5000));
    Open();
    EXPECT_EQ(dialog->currData->size(), RankingDialog::MAX_RECORDS);
    EXPECT_EQ(dialog->rankingRows.size(), 20u);
    EXPECT_EQ(TextAt(std::string(RANKS) + "/Frame/Paging/Page"), "1 / 25");
    EXPECT_TRUE(Logged("beyond the limit"));
    for (int i = 0; i < 30; ++i) dialog->OnNextButton();  // past the end stays on the last page
    EXPECT_EQ(dialog->page, 25);
    EXPECT_EQ(TextAt(LIST + "Row500/Name"), "P500");
}

TEST_F(RankingRepliesTest, BadFieldsReadEmptyAndNamesShowAsTheyAre) {
    CaptureLog();
    std::string longName(10000, 'a');
    nlohmann::json rows = nlohmann::json::array({
        {{"locale", 7}, {"userName", 5}, {"winAmount", "many"}, {"fbId", {1, 2}}},
        3,  // not a record: dropped
        {{"locale", "ZZ"}, {"userName", "<b>Eve</b>"}, {"winAmount", -4}, {"fbId", 1234}},
        {{"locale", "../../etc"}, {"userName", longName}, {"winAmount", 2.5}},
        {{"userName", "line\nbreak"}, {"winAmount", 7}},
    });
    CacheReply(rows.dump());
    Open();
    ASSERT_EQ(dialog->rankingRows.size(), 4u);
    EXPECT_EQ(TextAt(LIST + "Row1/Name"), "");
    EXPECT_EQ(TextAt(LIST + "Row1/Wins"), "0");
    EXPECT_EQ(TextAt(LIST + "Row2/Name"), "<b>Eve</b>");
    EXPECT_FALSE(At(LIST + "Row2/Name")->GetComponent<platform::Text>()->richText);
    EXPECT_EQ(TextAt(LIST + "Row2/Wins"), "0");
    // Cut to the limit, then further until it clears the wins column.
    std::string cut = TextAt(LIST + "Row3/Name");
    EXPECT_EQ(cut.substr(0, 5), "aaaaa");
    EXPECT_EQ(cut.substr(cut.size() - 3), "…");
    EXPECT_LE(cut.size(), RankingRow::MAX_NAME_CHARACTERS + 3);
    auto* name = At(LIST + "Row3/Name")->GetComponent<platform::Text>();
    EXPECT_LE(name->PreferredWidth(), name->GetRect()->GetSize().x);
    EXPECT_EQ(TextAt(LIST + "Row4/Name"), "line break");
    EXPECT_EQ(TextAt(LIST + "Row4/Wins"), "7");
    EXPECT_EQ(dialog->currData->at(1).fbId, "1234");
    EXPECT_TRUE(Logged("dropped 1 that are not objects"));
    EXPECT_TRUE(Logged("fields of the wrong type"));
    EXPECT_TRUE(Logged("1 country codes shown without a flag"));
    PumpGameSeconds(0.5);  // the flag and picture look-ups fail quietly
    EXPECT_EQ(dialog->rankingRows.size(), 4u);
}

TEST(RankingRowCodes, OnlyLetterCodesAndDecimalIdsAreLookedUp) {
    for (const char* code : {"VN", "KR", "usa"}) EXPECT_TRUE(RankingRow::IsCountryCode(code)) << code;
    for (const char* code : {"", "V", "VNMX", "../", "1A", "Ü"})
        EXPECT_FALSE(RankingRow::IsCountryCode(code)) << code;
    for (const char* id : {"1", "1234567890123456789"}) EXPECT_TRUE(RankingRow::IsPictureId(id)) << id;
    for (const char* id : {"", "0", "null", "-5", "12345678901234567890"})
        EXPECT_FALSE(RankingRow::IsPictureId(id)) << id;
}

}  // namespace
}  // namespace screens_test
