#pragma once
// One row of the records page: the summary of a record and its export and copy buttons.
// Rows are few and reused: the page binds each to whichever record scrolls into its place.
#include "platform/scene/Component.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "shell/RecordSummary.h"

class RecordsUI;

class RecordRow : public platform::Component {
public:
    static constexpr platform::Color WON_COLOR = platform::Color::FromBytes(30, 110, 120);
    static constexpr platform::Color LOST_COLOR = platform::Color::FromBytes(178, 70, 40);
    static constexpr platform::Color NEUTRAL_COLOR = platform::Color::FromBytes(38, 50, 56);

    static constexpr float TEXT_LEFT = 24;        // the texts' inset from the card's edges
    static constexpr float ANALYSED_WIDTH = 170;  // the analysed sign at the top right
    static constexpr float ANALYSED_ICON = 30;
    static constexpr float NAME_GAP = 18;  // between the result and the opponent

    RecordsUI* page = nullptr;
    platform::Button* openButton = nullptr;  // the row's card: a tap opens the record
    platform::Text* result = nullptr;
    platform::Text* opponent = nullptr;
    platform::Text* details = nullptr;
    platform::Text* date = nullptr;
    platform::GameObject* analysed = nullptr;  // the sign: Icon and Label
    platform::Text* analysedLabel = nullptr;
    platform::RectTransform* analysedIcon = nullptr;
    platform::Button* psqButton = nullptr;
    platform::Button* sgfButton = nullptr;
    platform::Button* copyButton = nullptr;

    int index = -1;  // the record shown, -1 while unused

    void Show(int recordIndex, const RecordSummary& summary);

private:
    void PlaceOpponent(bool analysedShown);
    void FitOpponent();
};
