#include "match/UIManager.h"

#include <string>

#include "board/AIEngine.h"
#include "board/BoardManager.h"
#include "board/FiveInRow.h"
#include "data/GameData.h"
#include "data/LanguageManager.h"
#include "data/OptionsDialog.h"
#include "match/AvatarFlash.h"
#include "match/ClockFormat.h"
#include "match/OfflineModeOpponent.h"
#include "match/SelectOpponentDialog.h"
#include "online/GomokuOnline.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "services/AdManager.h"
#include "services/AnalyticsManager.h"
#include "services/FBManager.h"
#include "shell/GestureGuideDialog.h"
#include "shell/MsgDialog.h"
#include "shell/SceneNames.h"
#include "shell/ZervLoader.h"

namespace {
std::string Localized(const char* key) {
    return LanguageManager::instance()->GetStringByKey(key);
}
BoardManager* Board() {
    return BoardManager::instance;
}
}  // namespace

// A saved match is replayed only when every stone is on a free crossing, the player is to
// move after it (a match is saved only on the player's turn) and the match can still go on:
// a crossing is free and nobody has five. Otherwise it is dropped. Judged on the stones
// themselves, since a finished match replayed into the engine would come back playable.
bool IsResumable(const SavedGameData& saved) {
    const std::vector<std::int32_t>& moves = saved.lastSaveGame;
    if (!BoardManager::IsValidSavedGame(moves)) return false;
    bool playerToMove = saved.isMeMoveFirst == (moves.size() % 2 == 0);
    if (!playerToMove) {
        platform::Debug::LogWarning("Saved match discarded: " + std::to_string(moves.size()) +
                                    " moves leave the computer to move");
        return false;
    }
    if (int five = five_in_row::FirstFive(moves); five >= 0) {
        bool firstMover = five % 2 == 0;
        platform::Debug::LogWarning(std::string("Saved match discarded: ") +
                                    (firstMover == saved.isMeMoveFirst ? "the player" : "the computer") +
                                    " already has five in a row (move " + std::to_string(five + 1) + ")");
        return false;
    }
    if (moves.size() >= static_cast<size_t>(BoardManager::BOARD_SIZE * BoardManager::BOARD_SIZE)) {
        platform::Debug::LogWarning("Saved match discarded: the board is full");
        return false;
    }
    return true;
}

int ReadScore(const platform::Text* label) {
    if (!label) return 0;
    try {
        return std::stoi(label->GetText());  // skips leading blanks, stops at trailing ones
    } catch (...) {
        return 0;
    }
}

void UIManager::Start() {
    GameData& data = GameData::GetData();
    // The guide teaches placing stones: an opened record's review has none to place, so the
    // guide waits for the first match that does.
    if (!data.hasGestureGuide && gestureGuideDialog && BoardManager::chessMode != ChessMode::Review) {
        gestureGuideDialog->GetGameObject()->SetActive(true);
        data.hasGestureGuide = true;
        data.Save();
    }

    FBManager* fb = FBManager::instance();
    if (!fb->GetUserName().empty()) {
        platform::WeakRef<platform::RawImage> avatar(me.avatar);
        fb->LoadAvatarUser("", [avatar](platform::TexturePtr picture) {
            if (auto* image = avatar.Get()) image->texture = picture;
        });
        if (me.name) me.name->SetText(fb->GetUserName());
    } else if (GomokuOnline::Me.FbId > 0) {
        platform::WeakRef<platform::RawImage> avatar(me.avatar);
        fb->LoadAvatarUser(std::to_string(GomokuOnline::Me.FbId), [avatar](platform::TexturePtr picture) {
            if (auto* image = avatar.Get()) image->texture = picture;
        });
    }

    switch (BoardManager::chessMode) {
        case ChessMode::Online:
            if (Board()) Board()->isPause = true;
            AnalyticsManager::instance()->LogScreen("Online Game");
            break;
        case ChessMode::Review:
            // An opened match: the review puts it on the board, finished; nothing to set up.
            AnalyticsManager::instance()->LogScreen("Match Review");
            if (Board()) Board()->isPause = true;
            return;
        case ChessMode::TwoPlayer:
            AnalyticsManager::instance()->LogScreen("Two Players");
            SetUpTwoPlayer();
            break;
        default:
            AnalyticsManager::instance()->LogScreen("Single Player");
            SetUpSinglePlayer();
            break;
    }
    if (BoardManager::chessMode != ChessMode::Online) Pexa::AdManager::instance()->ShowInterstital();
}

void UIManager::SetUpSinglePlayer() {
    BoardManager* board = Board();
    if (!board) return;
    SavedGameData& saved = GameData::GetData().savedGame;
    if (!saved.lastSaveGame.empty() && !IsResumable(saved)) {
        saved.lastSaveGame.clear();
        GameData::GetData().Save();
    }
    if (saved.lastSaveGame.empty()) {
        board->isPause = true;
        board->whoMoveFirst = GameData::GetData().whoMoveFirst == 1 ? ChessGroup::Blue : ChessGroup::Red;
        if (selectOpponentDialog)
            selectOpponentDialog->Show(
                [this](const OfflineModeOpponent& chosen) { OnOpponentChosen(chosen); });
        return;
    }

    ChessGroup first = saved.isMeMoveFirst ? board->meChess : ChessGroup::Blue;
    board->whoMoveFirst = first;
    board->chessToAction = first;
    meTime = saved.meTime;
    oppTime = saved.oppTime;
    countMeTime = saved.countMeTime;
    if (me.score) me.score->SetText(std::to_string(saved.meScore));
    if (opponent.score) opponent.score->SetText(std::to_string(saved.oppScore));
    if (me.time) me.time->SetText(FormatClock(meTime));
    if (opponent.time) opponent.time->SetText(FormatClock(oppTime));
    if (selectOpponentDialog) {
        OfflineModeOpponent shown =
            selectOpponentDialog->OpponentAt(SelectOpponentDialog::GetAIIndex(saved.AIPerson));
        if (opponent.avatar) opponent.avatar->texture = shown.avatar;
        if (opponent.name) opponent.name->SetText(shown.Name);
    }
    AIEngine::SetDifficultyLevel(saved.AIPerson);
    AIEngine::aiType = saved.AIType;
    UpdateFlashAvatar();
    StartCountTime();
    std::vector<std::int32_t> moves(saved.lastSaveGame.begin(), saved.lastSaveGame.end());
    board->StartGame(&moves);
}

void UIManager::OnOpponentChosen(const OfflineModeOpponent& chosen) {
    AIEngine::aiType = chosen.Engine;
    AIEngine::SetDifficultyLevel(chosen.AILevel);
    if (opponent.avatar) opponent.avatar->texture = chosen.avatar;
    if (opponent.name) opponent.name->SetText(chosen.Name);
    for (OpponentView* panel : {&me, &opponent})
        if (panel->goldRow) panel->goldRow->SetActive(false);
    UpdateFlashAvatar();
    StartCountTime();
    if (Board()) Board()->StartGame(nullptr);
}

void UIManager::SetUpTwoPlayer() {
    if (opponent.name) opponent.name->SetText(Localized("friend"));
    for (OpponentView* panel : {&me, &opponent})
        if (panel->goldRow) panel->goldRow->SetActive(false);
    UpdateFlashAvatar();
    StartCountTime();
    if (Board()) Board()->StartGame(nullptr);
}

void UIManager::OnSettingButton() {
    AnalyticsManager::instance()->LogEvent("Game", "Settings", "", 0);
    if (Board()) Board()->isPause = true;
    if (optionDialog) optionDialog->GetGameObject()->SetActive(true);
}

void UIManager::OnUndoButton() {
    AnalyticsManager::instance()->LogEvent("Game", "Undo", "", 0);
    if (BoardManager::chessMode != ChessMode::Online && Board()) Board()->Undo();
}

void UIManager::OnBackButton() {
    AnalyticsManager::instance()->LogEvent("Game", "Back", "", 0);
    if (BoardManager::chessMode != ChessMode::Online) {
        ZervLoader::LoadScene(Scene::menu);
        return;
    }
    BoardManager* board = Board();
    if (!board || static_cast<int>(board->State.size()) < ONLINE_CONFIRM_LEAVE_STONES || board->isPause) {
        GomokuOnline::instance()->SendLeaveRoom();
        return;
    }
    if (msgDialog)
        msgDialog->Show(Localized("lose_warning"), Localized("message"), [](bool yes) {
            if (yes) GomokuOnline::instance()->SendLeaveRoom();
        });
}

void UIManager::OnRestartButton() {
    AnalyticsManager::instance()->LogEvent("Game", "Restart", "", 0);
    if (Board()) Board()->isPause = true;
    if (!msgDialog) return;
    msgDialog->Show(Localized("do_you_want_to_restart"), Localized("message"), [](bool yes) {
        BoardManager* board = BoardManager::instance;
        if (!yes) {
            // The release would also clear isLost and open a finished board to stones.
            if (board && !board->isLost) board->WaitToResumeGame();
            return;
        }
        if (BoardManager::chessMode != ChessMode::TwoPlayer) {
            GameData::GetData().savedGame.lastSaveGame.clear();
            GameData::GetData().Save();
            if (ZervLoader* loader = ZervLoader::instance()) loader->CanShowAd = true;
        }
        ZervLoader::LoadScene(Scene::game);
        if (board) board->autoSave = false;
    });
}

void UIManager::NewGame() {
    // The saved list is the interrupted single-player match; a two-player game, like its
    // restart, leaves it for later.
    if (BoardManager::chessMode != ChessMode::TwoPlayer) {
        GameData::GetData().savedGame.lastSaveGame.clear();
        GameData::GetData().Save();
    }
    Pexa::AdManager::instance()->ShowInterstital();
    if (Board()) Board()->OnNewNextGame(1, 1);
}

void UIManager::UpdateFlashAvatar() {
    BoardManager* board = Board();
    if (!board) return;
    bool mine = board->chessToAction == board->meChess;
    for (OpponentView* view : {&me, &opponent}) {
        const bool moving = (view == &me) == mine;
        if (view->flash) view->flash->GetGameObject()->SetActive(moving);
        if (view->turnFrame) view->turnFrame->SetActive(moving);
        if (view->waitShade) view->waitShade->SetActive(!moving);
    }
}

void UIManager::SetHUDInteractable(bool interactable) {
    for (platform::Button* button : bottomButton)
        if (button) button->SetInteractable(interactable);
}

bool UIManager::IsHUDEnabled() const {
    for (platform::Button* button : bottomButton)
        if (button && !button->IsInteractable()) return false;
    return true;
}

void UIManager::ReportEngineMissing() {
    if (engineMissingShown || !msgDialog) return;
    engineMissingShown = true;
    msgDialog->ShowMessageOnly(Localized("engine_missing"), Localized("message"), [](bool) {});
}

void UIManager::SaveHUD() {
    if (BoardManager::chessMode != ChessMode::SinglePlayer) return;
    SavedGameData& saved = GameData::GetData().savedGame;
    saved.meTime = meTime;
    saved.oppTime = oppTime;
    saved.countMeTime = countMeTime;
    saved.meScore = ReadScore(me.score);
    saved.oppScore = ReadScore(opponent.score);
    GameData::GetData().Save();
}

void UIManager::OnDisable() {
    SaveHUD();
}

void UIManager::OnApplicationPause(bool paused) {
    if (paused) SaveHUD();
}
