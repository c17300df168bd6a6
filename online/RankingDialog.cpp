#include "online/RankingDialog.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "online/GomokuOnline.h"
#include "online/RankingRow.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"

namespace {

using nlohmann::json;

// Field readers: each counts a present field of the wrong type in `bad`.
std::string TextField(const json& element, const char* key, int& bad) {
    auto it = element.find(key);
    if (it == element.end() || it->is_null()) return "";
    if (it->is_string()) return it->get<std::string>();
    ++bad;
    return "";
}

long long WinsField(const json& element, int& bad) {
    auto it = element.find("winAmount");
    if (it == element.end() || it->is_null()) return 0;
    if (it->is_number_unsigned()) {
        auto value = it->get<std::uint64_t>();
        return static_cast<long long>(std::min<std::uint64_t>(value, INT32_MAX));
    }
    if (it->is_number_integer()) {
        long long value = it->get<long long>();
        if (value >= 0) return std::min<long long>(value, INT32_MAX);
    }
    ++bad;
    return 0;
}

// "fbId" comes as text or as a number; a number is read as its decimal text.
std::string IdField(const json& element, int& bad) {
    auto it = element.find("fbId");
    if (it == element.end() || it->is_null()) return "";
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_unsigned()) return std::to_string(it->get<std::uint64_t>());
    if (it->is_number_integer()) return std::to_string(it->get<long long>());
    ++bad;
    return "";
}

}  // namespace

std::optional<std::vector<RankingRecord>> RankingDialog::ParseReply(const std::string& reply) {
    if (reply.empty()) {
        platform::Debug::Log("ranking: no answer from the server");
        return std::nullopt;
    }
    json parsed = json::parse(reply, nullptr, false);
    if (!parsed.is_array()) {
        const char* what = parsed.is_discarded() ? "not JSON"
                           : parsed.is_object()  ? "an object"
                                                 : "not a list";
        platform::Debug::Log(std::string("ranking: the reply is ") + what + " (" +
                             std::to_string(reply.size()) + " bytes); nothing to show");
        return std::nullopt;
    }
    std::vector<RankingRecord> records;
    size_t kept = std::min(parsed.size(), MAX_RECORDS);
    records.reserve(kept);
    int notObjects = 0, badFields = 0, badCountries = 0;
    for (size_t i = 0; i < kept; ++i) {
        const json& element = parsed[i];
        if (!element.is_object()) {
            ++notObjects;
            continue;
        }
        RankingRecord r;
        r.locale = TextField(element, "locale", badFields);
        r.userName = TextField(element, "userName", badFields);
        r.winAmount = WinsField(element, badFields);
        r.fbId = IdField(element, badFields);
        if (!r.locale.empty() && !RankingRow::IsCountryCode(r.locale)) ++badCountries;
        records.push_back(std::move(r));
    }
    if (parsed.size() > kept || notObjects || badFields || badCountries)
        platform::Debug::Log("ranking: reply of " + std::to_string(parsed.size()) +
                             " rows: showing the first " + std::to_string(records.size()) + "; dropped " +
                             std::to_string(notObjects) + " that are not objects and " +
                             std::to_string(parsed.size() - kept) + " beyond the limit; " +
                             std::to_string(badFields) + " fields of the wrong type read as empty; " +
                             std::to_string(badCountries) + " country codes shown without a flag");
    return records;
}

void RankingDialog::OnEnable() {
    LoadData(REQUESTS[0]);
}

void RankingDialog::OnTab1() {
    OnTab(0);
}
void RankingDialog::OnTab2() {
    OnTab(1);
}
void RankingDialog::OnTab3() {
    OnTab(2);
}

void RankingDialog::OnTab(int index) {
    SetTabsUnCheck();
    SetTabCheck(index);
    LoadData(REQUESTS[index]);
}

void RankingDialog::SetTabsUnCheck() {
    for (platform::Image* tab : tabs)
        if (tab) tab->color = TAB_UNCHECKED;
}

void RankingDialog::SetTabCheck(int index) {
    if (index >= 0 && index < static_cast<int>(tabs.size()) && tabs[index]) tabs[index]->color = TAB_CHECKED;
}

void RankingDialog::OnPreviousButton() {
    --page;
    ClearData();
    RenderData();
}

void RankingDialog::OnNextButton() {
    ++page;
    ClearData();
    RenderData();
}

void RankingDialog::OnOK() {
    GetGameObject()->SetActive(false);
}

void RankingDialog::LoadData(const std::string& url) {
    page = 1;
    ClearData();
    if (previous) previous->GetGameObject()->SetActive(false);
    if (next) next->GetGameObject()->SetActive(false);
    if (pageText) pageText->GetGameObject()->SetActive(false);
    if (noData) noData->SetActive(false);
    if (loading) loading->SetActive(true);
    std::uint64_t request = waiting = ++requests;
    StopCoroutine(timeout);
    timeout = StartCoroutine(_WaitForReply(request));
    platform::WeakRef<RankingDialog> self(this);
    // A cached reply comes back within this call.
    GomokuOnline::instance()->SendRest(url, [self, request](const std::string& reply) {
        if (RankingDialog* dialog = self.Get()) dialog->OnReply(request, reply);
    });
}

void RankingDialog::OnReply(std::uint64_t request, const std::string& reply) {
    // A tab pressed while another list was on its way: only the latest answer is shown.
    if (request != requests) return;
    waiting = 0;
    StopCoroutine(timeout);
    timeout = 0;
    if (loading) loading->SetActive(false);
    currData = ParseReply(reply);
    RenderData();
}

platform::Task RankingDialog::_WaitForReply(std::uint64_t request) {
    co_await platform::WaitForSeconds(REPLY_TIMEOUT_SECONDS);
    timeout = 0;
    if (waiting != request) co_return;
    platform::Debug::Log("ranking: no answer within " +
                         std::to_string(static_cast<int>(REPLY_TIMEOUT_SECONDS)) +
                         " s; showing the empty list");
    waiting = 0;
    if (loading) loading->SetActive(false);
    currData.reset();
    ClearData();
    RenderData();
}

void RankingDialog::ClearData() {
    for (RankingRow* r : rankingRows) platform::GameObject::Destroy(r->GetGameObject());
    rankingRows.clear();
}

void RankingDialog::RenderData() {
    int count = currData ? static_cast<int>(currData->size()) : 0;
    int first = 0, end = count;
    if (count > RECORD_PER_PAGE) {
        int pages = count / RECORD_PER_PAGE + (count % RECORD_PER_PAGE ? 1 : 0);
        page = std::clamp(page, 1, pages);
        if (previous) {
            previous->GetGameObject()->SetActive(true);
            previous->SetInteractable(page > 1);
        }
        if (next) {
            next->GetGameObject()->SetActive(true);
            next->SetInteractable(page < pages);
        }
        if (pageText) {
            pageText->GetGameObject()->SetActive(true);
            pageText->SetText(std::to_string(page) + " / " + std::to_string(pages));
        }
        end = page * RECORD_PER_PAGE;
        first = end - RECORD_PER_PAGE;
        if (page == pages && count % RECORD_PER_PAGE) end = first + count % RECORD_PER_PAGE;
    }
    if (noData) noData->SetActive(count == 0 && !IsLoading());
    if (row && parent) {
        for (int i = first; i < end; ++i) {
            const RankingRecord& r = (*currData)[i];
            platform::GameObject* copy =
                platform::GameObject::Instantiate(row->GetGameObject(), parent->GetTransform());
            copy->SetName("Row" + std::to_string(i + 1));
            auto* line = copy->GetComponent<RankingRow>();
            line->parent = this;
            auto* rect = copy->GetComponent<platform::RectTransform>();
            rect->SetAnchoredPosition({rect->GetAnchoredPosition().x, -(i - first) * ROW_HEIGHT});
            rankingRows.push_back(line);
            line->Render(i + 1, r.locale, r.userName, r.winAmount, r.fbId);
            copy->SetActive(true);
        }
        row->GetGameObject()->SetActive(false);
        parent->sizeDelta = {parent->sizeDelta.x, (end - first) * ROW_HEIGHT};
    }
}

std::string RankingDialog::StateName() const {
    if (IsLoading()) return "loading";
    return currData && !currData->empty() ? "list" : "empty";
}
