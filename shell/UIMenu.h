#pragma once
// Controller of the menu scene: starts the three kinds of match, opens the options,
// rankings, policy and about pages, and may ask the player to rate the app.
#include <vector>

#include "platform/scene/Component.h"

class OptionsDialog;
class StackEffect;
class RateDialog;
class RecordsUI;

class UIMenu : public platform::Component {
public:
    static constexpr float PAGE_SHIFT = 2000;

    OptionsDialog* optionDialog = nullptr;
    std::vector<StackEffect*> stackUI;  // the page stack, main page at the bottom
    StackEffect* MAIN = nullptr;
    StackEffect* about = nullptr;
    StackEffect* records = nullptr;
    RecordsUI* recordsUI = nullptr;
    RateDialog* rateDialog = nullptr;
    platform::GameObject* rankingDialog = nullptr;  // the online client's rankings, when present
    platform::GameObject* PolicyDialog = nullptr;

    void OnSinglePlay();
    void On1vs1Play();
    void OnPlayOnline();
    void OnLeaderboard();
    void OnOptionButton();
    void OnPolicyButton();
    void OnAbout();
    void OnRecords();  // reads the record list afresh as the page slides in
    void OnBackButton();

protected:
    void Start() override;
    void Update() override;  // Escape acts as the back button

private:
    void PushPage(StackEffect* page);
};
