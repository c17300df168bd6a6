#include "shell/RecordRow.h"

#include <algorithm>

#include "platform/text/Utf8.h"

void RecordRow::Show(int recordIndex, const RecordSummary& summary) {
    index = recordIndex;
    if (result) {
        result->SetText(summary.result);
        result->color = summary.localWon ? WON_COLOR : summary.localLost ? LOST_COLOR : NEUTRAL_COLOR;
    }
    if (analysed) analysed->SetActive(summary.analysed);
    if (summary.analysed && analysedLabel) analysedLabel->SetText(summary.analysedText);
    if (summary.analysed && analysedLabel && analysedIcon) {
        // The tick sits just before the word, both against the right edge.
        float x = ANALYSED_WIDTH - analysedLabel->PreferredWidth() - ANALYSED_ICON - 4;
        analysedIcon->SetAnchoredPosition({std::max(0.0f, x), 0});
    }
    if (opponent) {
        opponent->SetText(summary.opponent);
        PlaceOpponent(summary.analysed);
        FitOpponent();
    }
    if (details) details->SetText(summary.details);
    if (date) date->SetText(summary.date);
}

void RecordRow::PlaceOpponent(bool analysedShown) {
    // Right after the result, whose length changes with the language; up to the sign.
    float left = TEXT_LEFT + (result ? result->PreferredWidth() : 0) + NAME_GAP;
    float right = TEXT_LEFT + (analysedShown ? ANALYSED_WIDTH : 0);
    platform::RectTransform* r = opponent->GetRect();
    r->sizeDelta = {-(left + right), r->sizeDelta.y};
    r->SetAnchoredPosition({left, r->GetAnchoredPosition().y});
}

void RecordRow::FitOpponent() {
    // Long names are cut with an ellipsis, a character at a time, until they fit the line.
    float width = opponent->GetRect()->GetSize().x;
    std::string text = opponent->GetText();
    while (!text.empty() && opponent->PreferredWidth() > width) {
        if (text.size() >= 3 && text.compare(text.size() - 3, 3, "…") == 0) text.resize(text.size() - 3);
        text.resize(platform::utf8::PreviousBoundary(text, text.size()));
        opponent->SetText(text + "…");
    }
}
