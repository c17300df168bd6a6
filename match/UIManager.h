#pragma once
// The game scene's match controller: sets up the match for the chosen mode, restores an
// interrupted single-player match, answers the HUD buttons, and owns the player panels, the
// clocks, the result effects and the scene's dialogs.
//
// UIManager.cpp holds the set-up and the buttons, MatchResults.cpp the clocks and results.
#include <vector>

#include "match/OpponentView.h"
#include "platform/scene/MonoSingleton.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

class SelectOpponentDialog;
class GestureGuideDialog;
class OptionsDialog;
class MsgDialog;
class RateDialog;
class UIMatchReviewBar;
struct OfflineModeOpponent;
enum class LocalResult;

class UIManager : public platform::MonoSingleton<UIManager> {
public:
    static constexpr int ONLINE_TURN_SECONDS = 45;
    static constexpr float FADE_IN_STEP = 0.04f;
    static constexpr float FADE_OUT_STEP = 0.06f;
    static constexpr float RESULT_HOLD_SECONDS = 3;
    static constexpr float FRAME_WAIT = 0.001f;  // one frame
    static constexpr float RESULT_UPPER_Y = 120;
    static constexpr float RESULT_LOWER_Y = -175;
    static constexpr int ONLINE_CONFIRM_LEAVE_STONES = 8;

    platform::Text* winText = nullptr;
    platform::Text* lostText = nullptr;
    platform::Text* drawText = nullptr;
    platform::GameObject* resultObject = nullptr;
    SelectOpponentDialog* selectOpponentDialog = nullptr;
    GestureGuideDialog* gestureGuideDialog = nullptr;
    OptionsDialog* optionDialog = nullptr;
    MsgDialog* msgDialog = nullptr;
    RateDialog* rateDialog = nullptr;
    OpponentView me;
    OpponentView opponent;
    std::vector<platform::Button*> bottomButton;
    int meTime = 0;
    int oppTime = 0;
    bool countMeTime = true;
    UIMatchReviewBar* matchReviewBar = nullptr;

    // HUD buttons.
    void OnSettingButton();
    void OnUndoButton();
    void OnBackButton();
    void OnRestartButton();
    void OnReplay() {}

    void NewGame();
    void UpdateFlashAvatar();
    void EnableHUD() { SetHUDInteractable(true); }
    void DisableHUD() { SetHUDInteractable(false); }
    bool IsHUDEnabled() const;

    // Clocks and results (MatchResults.cpp).
    void StartCountTime();
    void CountMeTime();
    void CountOppTime();
    void StartWinEffect();
    void StartLostEffect();
    void StartDrawEffect();

    // The engine library cannot be reached: tell the player and offer the way back.
    void ReportEngineMissing();

protected:
    void Start() override;
    void OnDisable() override;
    void OnApplicationPause(bool paused) override;

private:
    platform::Task _CountTime();
    platform::Task _CountDownTime();
    platform::Task _FadeInTextEffect(platform::Text* txt, bool showOnly);

    void SetUpSinglePlayer();
    void SetUpTwoPlayer();
    void OnOpponentChosen(const OfflineModeOpponent& chosen);
    void SetHUDInteractable(bool interactable);
    void SaveHUD();
    void ShowTime(bool mine);
    void AfterResult();
    // Every offline result lands in the record list (RecordKeeper).
    void KeepOfflineRecord(LocalResult result);
    bool engineMissingShown = false;
};

// The number a score label shows (blanks ignored); 0 when it is not a number.
int ReadScore(const platform::Text* label);
struct SavedGameData;
// Whether a saved match can be replayed; logs one line when it cannot.
bool IsResumable(const SavedGameData& saved);
