#pragma once
// The ranking dialog: players by wins over the last 7, 30 or 365 days, 20 rows a page,
// fetched as a text request (answered from an hour-long cache when there is one). Only the
// rows of the current page exist; each is copied from the hidden template row. A reply that
// is empty, an error object or anything but a JSON array shows the "no data" notice.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/Texture.h"
#include "platform/scene/Component.h"
#include "platform/tasks/Task.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

class RankingRow;

// One element of the reply, read field by field (a missing or mistyped field reads empty/0).
struct RankingRecord {
    std::string locale;
    std::string userName;
    long long winAmount = 0;
    std::string fbId;
};

class RankingDialog : public platform::Component {
public:
    static constexpr int RECORD_PER_PAGE = 20;
    static constexpr float ROW_HEIGHT = 90;
    // The server sends at most a few hundred; a longer reply is cut here (and logged).
    static constexpr size_t MAX_RECORDS = 500;
    // A request can go unanswered (the connection dropped while it was on its way): the
    // dialog then stops waiting and shows the empty notice; a late reply is still shown.
    static constexpr float REPLY_TIMEOUT_SECONDS = 10;
    static constexpr const char* REQUESTS[3] = {"leaderboard?type=7", "leaderboard?type=30",
                                                "leaderboard?type=365"};
    static constexpr platform::Color TAB_CHECKED = platform::Color::FromBytes(255, 255, 255, 255);
    static constexpr platform::Color TAB_UNCHECKED = platform::Color::FromBytes(178, 178, 178, 255);

    std::array<platform::Image*, 3> tabs{};
    platform::RectTransform* parent = nullptr;  // the list's content; its height fits the rows
    RankingRow* row = nullptr;                  // template, kept hidden
    platform::GameObject* loading = nullptr;
    platform::Button* previous = nullptr;
    platform::Button* next = nullptr;
    platform::SpritePtr medal1, medal2, medal3;
    platform::GameObject* noData = nullptr;  // shown when a reply holds no list
    platform::Text* pageText = nullptr;      // "2 / 5" between the paging buttons

    int page = 1;
    std::optional<std::vector<RankingRecord>> currData;
    std::vector<RankingRow*> rankingRows;

    void OnTab1();
    void OnTab2();
    void OnTab3();
    void OnPreviousButton();
    void OnNextButton();
    void OnOK();

    void LoadData(const std::string& url);
    void ClearData();
    void RenderData();
    void SetTabsUnCheck();
    void SetTabCheck(int index);

    bool IsLoading() const { return waiting != 0; }
    // "loading", "empty" (no data notice) or "list".
    std::string StateName() const;

    // Reads a reply: nothing unless it is a JSON array; elements that are not objects are
    // dropped, mistyped fields read empty or 0, at most MAX_RECORDS are kept. One log line
    // says what was dropped or cut.
    static std::optional<std::vector<RankingRecord>> ParseReply(const std::string& reply);

protected:
    void OnEnable() override;

private:
    void OnReply(std::uint64_t request, const std::string& reply);
    void OnTab(int index);
    platform::Task _WaitForReply(std::uint64_t request);

    std::uint64_t requests = 0;  // serial of the latest request; older replies are ignored
    std::uint64_t waiting = 0;   // serial being waited for, 0 when idle
    platform::TaskHandle timeout = 0;
};
