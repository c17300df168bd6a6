#include "shell/RecordsUI.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

#include "data/LanguageManager.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/services/Clipboard.h"
#include "records/RecordFormats.h"
#include "records/RecordStore.h"
#include "shell/MsgDialog.h"
#include "shell/MsgText.h"
#include "shell/RecordOpener.h"
#include "shell/RecordRow.h"

namespace {

// Marks a text key (the language-file test finds keys by this name).
constexpr const char* TextKey(const char* key) {
    return key;
}

std::string Localized(const std::string& key) {
    return LanguageManager::instance()->GetStringByKey(key);
}

void Notify(const std::string& text) {
    MsgDialog::instance()->ShowMessageOnly(text, Localized(TextKey("message")), [](bool) {});
}

// Paths go into the message as an argument: a '|' in them would start another one.
std::string AsArgument(std::string text) {
    for (char& c : text)
        if (c == '|') c = '/';
    return text;
}

}  // namespace

void RecordsUI::Start() {
    // A file named on the command line that could not be opened: the menu says why.
    if (std::string error = RecordOpener::TakeStartupError(); !error.empty()) Notify(error);
}

void RecordsUI::Refresh() {
    Show(records::RecordStore::List());
}

void RecordsUI::Show(std::vector<records::MatchRecord> records) {
    list = std::move(records);
    loaded = true;
    if (emptyNotice) emptyNotice->SetActive(list.empty());
    if (content) {
        float height = list.empty() ? 0 : list.size() * ROW_HEIGHT + 2 * LIST_PADDING;
        content->sizeDelta = {content->sizeDelta.x, height};
        content->SetAnchoredPosition({content->GetAnchoredPosition().x, 0});
    }
    BindRows(true);
}

const records::MatchRecord* RecordsUI::At(int index) const {
    return index >= 0 && index < static_cast<int>(list.size()) ? &list[index] : nullptr;
}

RecordRow* RecordsUI::RowOf(int index) const {
    for (RecordRow* row : rows)
        if (row->index == index && row->GetGameObject()->ActiveSelf()) return row;
    return nullptr;
}

void RecordsUI::LateUpdate() {
    if (loaded) BindRows(false);
}

void RecordsUI::BindRows(bool force) {
    if (!content || !templateRow) return;
    const platform::RectTransform* view =
        scroll && scroll->viewport ? scroll->viewport
                                   : (scroll ? scroll->GetComponent<platform::RectTransform>() : nullptr);
    float viewHeight = view ? view->GetSize().y : ROW_HEIGHT * 6;
    // The content's top sits at the view's top when scrolled back; it rises as the list scrolls.
    float scrolled = std::max(0.0f, content->GetAnchoredPosition().y - LIST_PADDING);
    int first = static_cast<int>(std::floor(scrolled / ROW_HEIGHT));
    if (!force && first == firstBound) return;
    firstBound = first;

    size_t wanted = static_cast<size_t>(std::ceil(viewHeight / ROW_HEIGHT)) + 1 + SPARE_ROWS;
    wanted = std::min(wanted, list.size());
    while (rows.size() < wanted) {
        platform::GameObject* copy =
            platform::GameObject::Instantiate(templateRow->GetGameObject(), content->GetTransform());
        copy->SetName("Row" + std::to_string(rows.size()));  // stable paths for scripts
        rows.push_back(copy->GetComponent<RecordRow>());
    }
    // Record i always goes to row i % rows: a scroll by one row rebinds one row, not all.
    auto lookup = [](const std::string& key) { return Localized(key); };
    std::vector<bool> used(rows.size(), false);
    for (size_t k = 0; k < wanted; ++k) {
        int index = first + static_cast<int>(k);
        const records::MatchRecord* record = At(index);
        if (!record) break;
        size_t slot = static_cast<size_t>(index) % rows.size();
        used[slot] = true;
        RecordRow* row = rows[slot];
        row->GetGameObject()->SetActive(true);
        auto* rect = row->GetComponent<platform::RectTransform>();
        rect->SetAnchoredPosition({rect->GetAnchoredPosition().x, -(LIST_PADDING + index * ROW_HEIGHT)});
        if (force || row->index != index) row->Show(index, RecordSummary::Of(*record, lookup));
    }
    for (size_t slot = 0; slot < rows.size(); ++slot)
        if (!used[slot]) {
            rows[slot]->GetGameObject()->SetActive(false);
            rows[slot]->index = -1;
        }
}

void RecordsUI::OnOpen(int index) {
    const records::MatchRecord* record = At(index);
    if (!record) return;
    RecordOpener::OpenInReview(*record);
}

void RecordsUI::OnExport(int index, RecordFileFormat format) {
    const records::MatchRecord* record = At(index);
    if (!record) return;
    Notify(ExportMessage(RecordExport::Write(*record, format)));
}

std::string RecordsUI::ExportMessage(const ExportResult& written) {
    // The export failed: the folder is where the trouble is (the log has the details).
    if (!written.error.empty())
        return Localized(std::string(TextKey("records_export_failed")) + "|" +
                         AsArgument(RecordExport::ShownFolder(RecordExport::Folder())));
    return Localized(std::string(TextKey("records_exported")) + "|" +
                     AsArgument(RecordExport::ShownPath(written.path)));
}

void RecordsUI::OnCopy(int index) {
    const records::MatchRecord* record = At(index);
    if (!record) return;
    std::string text = records::WriteMoveText(*record);
    bool copied = !text.empty() && platform::Clipboard::SetText(text);
    if (!copied) platform::Debug::LogWarning("Records: the moves of " + record->id + " were not copied");
    MsgText::instance()->Show(Localized(copied ? TextKey("records_copied") : TextKey("records_copy_failed")),
                              COPIED_SECONDS);
}
