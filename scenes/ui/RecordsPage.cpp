#include "scenes/ui/RecordsPage.h"

#include "platform/ui/ScrollRect.h"
#include "scenes/ui/Widgets.h"
#include "shell/RecordRow.h"

namespace ui {

namespace {

using platform::Vector2;

platform::RectTransform* RectOf(platform::Component* c) {
    return c->GetComponent<platform::RectTransform>();
}

// A rectangle spanning its parent's width less the insets, `height` tall, its vertical
// centre `yFromTop` below the parent's top edge.
void Band(platform::RectTransform* r, float left, float right, float yFromTop, float height) {
    r->anchorMin = {0, 1};
    r->anchorMax = {1, 1};
    r->pivot = {0, 0.5f};
    r->sizeDelta = {-(left + right), height};
    r->SetAnchoredPosition({left, -yFromTop});
}

platform::Button* RowButton(platform::Transform* row, const std::string& name, const std::string& key,
                            const std::string& literal, float width, float fromRight) {
    platform::Button* b = MakeButton(row, name, "", key, ButtonStyle::Secondary, 24);
    platform::Text* label =
        key.empty() ? MakeLabel(b->GetTransform(), "Label", literal, 24, colors::CREAM)
                    : b->GetTransform()->Find("Label")->GetGameObject()->GetComponent<platform::Text>();
    label->bold = true;
    label->wrap = false;
    label->GetRect()->Stretch(10, 4, 10, 4);  // small buttons: the label may use nearly all of it
    RectOf(b)->Place({1, 0}, {1, 0}, {width, 60}, {-fromRight, 18});
    return b;
}

// One row: its card opens the record; below the texts, the export and copy buttons.
platform::GameObject* BuildRow(platform::Transform* content, RecordsUI* page) {
    platform::Image* card = MakePanel(content, "Row", "panel");
    card->raycastTarget = true;
    platform::RectTransform* r = card->GetRect();
    r->anchorMin = {0, 1};
    r->anchorMax = {1, 1};
    r->pivot = {0.5f, 1};
    r->sizeDelta = {-16, RecordsUI::ROW_HEIGHT - 14};
    r->SetAnchoredPosition({0, 0});
    platform::Transform* t = card->GetTransform();
    auto* row = card->GetGameObject()->AddComponent<RecordRow>();
    row->page = page;
    row->openButton = card->GetGameObject()->AddComponent<platform::Button>();
    row->openButton->targetGraphic = card;

    row->result = MakeLabel(t, "Result", "", 30, colors::INK, platform::TextAnchor::MiddleLeft);
    row->result->bold = true;
    row->result->wrap = false;
    row->result->GetRect()->Place({0, 1}, {0, 0.5f}, {360, 44}, {RecordRow::TEXT_LEFT, -36});
    // Placed by the row after the result's width (RecordRow::Show).
    row->opponent = MakeLabel(t, "Opponent", "", 28, colors::INK, platform::TextAnchor::MiddleLeft);
    row->opponent->wrap = false;
    row->opponent->richText = false;  // names are shown as the players wrote them
    Band(row->opponent->GetRect(), 200, RecordRow::TEXT_LEFT, 36, 44);

    platform::RectTransform* mark = MakeRect(t, "Analysed");
    mark->Place({1, 1}, {1, 0.5f}, {RecordRow::ANALYSED_WIDTH, 44}, {-RecordRow::TEXT_LEFT, -36});
    platform::Image* tick = MakeImage(mark->GetTransform(), "Icon", "icon_check");
    tick->preserveAspect = true;
    tick->color = colors::TEAL;
    tick->GetRect()->Place({0, 0.5f}, {0, 0.5f}, {RecordRow::ANALYSED_ICON, RecordRow::ANALYSED_ICON},
                           {0, 0});
    platform::Text* analysed =
        MakeLabel(mark->GetTransform(), "Label", "", 22, colors::TEAL, platform::TextAnchor::MiddleRight);
    analysed->wrap = false;
    analysed->bold = true;
    analysed->GetRect()->Stretch(RecordRow::ANALYSED_ICON + 4, 0, 0, 0);
    row->analysed = mark->GetGameObject();
    row->analysedLabel = analysed;
    row->analysedIcon = tick->GetRect();

    row->details = MakeLabel(t, "Details", "", 24, colors::TEAL, platform::TextAnchor::MiddleLeft);
    row->details->wrap = false;
    Band(row->details->GetRect(), RecordRow::TEXT_LEFT, RecordRow::TEXT_LEFT, 80, 36);
    row->date = MakeLabel(t, "Date", "", 22, colors::GREY, platform::TextAnchor::MiddleLeft);
    row->date->wrap = false;
    row->date->GetRect()->Place({0, 0}, {0, 0.5f}, {200, 36}, {RecordRow::TEXT_LEFT, 48});

    row->copyButton = RowButton(t, "CopyButton", TextKey("records_copy"), "", 176, 16);
    row->sgfButton = RowButton(t, "SgfButton", "", ".sgf", 92, 202);
    row->psqButton = RowButton(t, "PsqButton", "", ".psq", 92, 304);
    OnClick(row->openButton, [row] { row->page->OnOpen(row->index); });
    OnClick(row->psqButton, [row] { row->page->OnExport(row->index, RecordFileFormat::Psq); });
    OnClick(row->sgfButton, [row] { row->page->OnExport(row->index, RecordFileFormat::Sgf); });
    OnClick(row->copyButton, [row] { row->page->OnCopy(row->index); });
    return card->GetGameObject();
}

}  // namespace

RecordsUI* BuildRecordsPage(platform::Transform* page, bool low, std::function<void()> onBack) {
    auto* ui = page->GetGameObject()->AddComponent<RecordsUI>();
    platform::Image* card = MakePanel(page, "Card", "dialog_frame");
    if (low)
        card->GetRect()->Stretch(30, 24, 30, 24);
    else
        card->GetRect()->Stretch(30, 180, 30, 60);
    platform::Transform* c = card->GetTransform();
    platform::Text* title = MakeLocalizedLabel(c, "Title", TextKey("records_title"), 42, colors::TEAL);
    title->bold = true;
    title->wrap = false;
    title->GetRect()->Place({0.5f, 1}, {0.5f, 0.5f}, {560, 64}, {0, low ? -62.0f : -70.0f});

    platform::Image* list = MakePanel(c, "List", "scroll_bg");
    list->raycastTarget = true;  // catches drags between rows
    list->GetRect()->Stretch(24, low ? 34 : 40, 24, low ? 112 : 130);
    auto* scroll = list->GetGameObject()->AddComponent<platform::ScrollRect>();
    platform::RectTransform* content = MakeRect(list->GetTransform(), "Content");
    content->anchorMin = {0, 1};
    content->anchorMax = {1, 1};
    content->pivot = {0.5f, 1};
    content->sizeDelta = {0, 0};
    content->SetAnchoredPosition({0, 0});
    scroll->content = content;
    ui->scroll = scroll;
    ui->content = content;
    platform::GameObject* templateRow = BuildRow(content->GetTransform(), ui);
    templateRow->SetPrefabFactory([ui](platform::Transform* p) { return BuildRow(p, ui); });
    templateRow->SetName("Template");
    templateRow->SetActive(false);
    ui->templateRow = templateRow->GetComponent<RecordRow>();

    platform::Text* empty =
        MakeLocalizedLabel(list->GetTransform(), "Empty", TextKey("records_empty"), 30, colors::INK);
    empty->lineSpacing = 1.2f;
    empty->GetRect()->Stretch(60, 0, 60, 0);
    ui->emptyNotice = empty->GetGameObject();
    ui->emptyNotice->SetActive(false);

    platform::Button* back = MakeButton(low ? c : page, "BackButton", "icon_back", "", ButtonStyle::Round);
    if (low)
        RectOf(back)->Place({0, 1}, {0.5f, 0.5f}, {96, 96}, {90, -62});
    else
        RectOf(back)->Place({0.5f, 0}, {0.5f, 0.5f}, {112, 112}, {0, 100});
    OnClick(back, std::move(onBack));
    return ui;
}

}  // namespace ui
