#pragma once
// The picker of the six computer opponents shown before a new single-player match. It closes
// only by choosing one.
#include <array>
#include <functional>

#include "match/OfflineModeOpponent.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class SelectOpponentDialog : public platform::Component {
public:
    static constexpr int OPPONENT_COUNT = 6;
    static constexpr int ENGINE_KIND = 1;
    static constexpr std::array<int, OPPONENT_COUNT> LEVELS{2, 3, 4, 6, 8, 10};
    static constexpr float FIGHTING_TOAST_SECONDS = 1;

    std::array<platform::Text*, OPPONENT_COUNT> name{};
    std::array<platform::RawImage*, OPPONENT_COUNT> avatar{};
    std::function<void(const OfflineModeOpponent&)> callback;

    void Show(std::function<void(const OfflineModeOpponent&)> onChosen);
    void HideDialog(const OfflineModeOpponent& data);
    // The slot of the opponent with this level; 0 for any other level.
    static int GetAIIndex(int aiLevel);
    // The record of a slot, as its button hands it over.
    OfflineModeOpponent OpponentAt(int slot) const;

    void OnEasy() { HideDialog(OpponentAt(0)); }
    void OnNormal() { HideDialog(OpponentAt(1)); }
    void OnHard() { HideDialog(OpponentAt(2)); }
    void OnVeryHard() { HideDialog(OpponentAt(3)); }
    void OnNightMare() { HideDialog(OpponentAt(4)); }
    void OnLegendary() { HideDialog(OpponentAt(5)); }
};
