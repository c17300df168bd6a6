#pragma once
// The records page of the menu: every kept match, newest first, in a scrolling list, or a
// notice when there is none. A tap on a row opens the match in the game scene's review; each
// row exports .psq and .sgf files and copies the moves as text.
//
// The list is read from the store when the page opens. Only the rows in view exist (a
// handful, reused as the list scrolls), so a full store opens as fast as a short one.
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "records/MatchRecord.h"
#include "shell/RecordExport.h"

class RecordRow;

class RecordsUI : public platform::Component {
public:
    static constexpr float ROW_HEIGHT = 184;  // from one row's top to the next one's
    static constexpr float LIST_PADDING = 10;
    static constexpr int SPARE_ROWS = 1;  // beyond those the view can show at once
    static constexpr float COPIED_SECONDS = 1.5f;

    platform::ScrollRect* scroll = nullptr;
    platform::RectTransform* content = nullptr;  // the scrolled rectangle; its height fits the list
    platform::GameObject* emptyNotice = nullptr;
    RecordRow* templateRow = nullptr;  // hidden; the rows are copies of it

    // Reads the record list again and shows it from its top.
    void Refresh();
    // Shows these records (newest first) from the top of the list.
    void Show(std::vector<records::MatchRecord> records);
    const std::vector<records::MatchRecord>& Records() const { return list; }
    // The row showing record `index`, or null when it is out of view.
    RecordRow* RowOf(int index) const;
    size_t RowCount() const { return rows.size(); }

    void OnOpen(int index);
    void OnExport(int index, RecordFileFormat format);
    void OnCopy(int index);
    // What the player is told after an export: where the file went, or that it failed.
    static std::string ExportMessage(const ExportResult& written);

protected:
    void Start() override;
    void LateUpdate() override;

private:
    void BindRows(bool force);
    const records::MatchRecord* At(int index) const;

    std::vector<records::MatchRecord> list;
    std::vector<RecordRow*> rows;
    int firstBound = -1;
    bool loaded = false;
};
