// Clocks and result effects of the match controller.
#include <string>

#include "board/AIEngine.h"
#include "board/BoardManager.h"
#include "board/UIMatchReviewBar.h"
#include "data/GameData.h"
#include "match/ClockFormat.h"
#include "match/RecordKeeper.h"
#include "match/UIManager.h"
#include "platform/scene/GameObject.h"
#include "platform/services/Settings.h"
#include "services/AnalyticsManager.h"
#include "services/LeaderboardManager.h"
#include "shell/RateDialog.h"

using platform::Task;
using platform::Text;
using platform::WaitForSeconds;

void UIManager::StartCountTime() {
    StopAllCoroutines();
    if (BoardManager::chessMode == ChessMode::Online) {
        meTime = oppTime = ONLINE_TURN_SECONDS;
        StartCoroutine(_CountDownTime());
    } else {
        StartCoroutine(_CountTime());
    }
}

void UIManager::CountMeTime() {
    if (BoardManager::chessMode == ChessMode::Online) meTime = ONLINE_TURN_SECONDS;
    countMeTime = true;
}

void UIManager::CountOppTime() {
    if (BoardManager::chessMode == ChessMode::Online) oppTime = ONLINE_TURN_SECONDS;
    countMeTime = false;
}

void UIManager::ShowTime(bool mine) {
    Text* label = mine ? me.time : opponent.time;
    if (label) label->SetText(FormatClock(mine ? meTime : oppTime));
}

Task UIManager::_CountTime() {
    for (;;) {
        co_await WaitForSeconds(1);
        // A finished match keeps its clocks even when a dialog's closing lifts the hold.
        BoardManager* board = BoardManager::instance;
        if (board && (board->isPause || board->isLost)) continue;
        ++(countMeTime ? meTime : oppTime);
        ShowTime(countMeTime);
    }
}

Task UIManager::_CountDownTime() {
    for (;;) {
        co_await WaitForSeconds(1);
        int& value = countMeTime ? meTime : oppTime;
        if (value <= 0) continue;
        --value;
        ShowTime(countMeTime);
    }
}

namespace {
void ResetLabel(Text* label) {
    label->GetGameObject()->SetActive(false);
    label->GetTransform()->localEulerAngles = {0, 0, 0};
}
// Two-player results face each player: the top one is turned upside down.
void MoveLabel(Text* label, float y, bool upsideDown) {
    platform::Transform* tr = label->GetTransform();
    tr->localPosition.y = y;
    tr->localEulerAngles = {0, 0, upsideDown ? 180.0f : 0.0f};
}
void AddOne(Text* score) {
    if (score) score->SetText(std::to_string(ReadScore(score) + 1));
}
}  // namespace

void UIManager::KeepOfflineRecord(LocalResult result) {
    // Online results are kept by the room, which knows how they came about.
    BoardManager* board = BoardManager::instance;
    if (!board || board->isReviewing || !BoardManager::IsOfflineMode()) return;
    EndedMatch match;
    bool single = BoardManager::chessMode == ChessMode::SinglePlayer;
    match.mode = single ? records::Mode::SinglePlayer : records::Mode::TwoPlayer;
    match.result = result;
    match.level = single ? AIEngine::currentLevel : 0;
    match.localName = me.name ? me.name->GetText() : "";
    match.otherName = opponent.name ? opponent.name->GetText() : "";
    RecordKeeper::ReadBoard(*board, match);
    RecordKeeper::Keep(match);
}

void UIManager::StartWinEffect() {
    KeepOfflineRecord(LocalResult::Won);
    AnalyticsManager::instance()->LogEvent("Game", "Win", "", 0);
    if (!winText || !lostText) return;
    ResetLabel(winText);
    AddOne(me.score);
    StartCoroutine(_FadeInTextEffect(winText, false));
    if (BoardManager::chessMode == ChessMode::TwoPlayer) {
        MoveLabel(winText, RESULT_LOWER_Y, false);
        MoveLabel(lostText, RESULT_UPPER_Y, true);
        lostText->GetGameObject()->SetActive(false);
        StartCoroutine(_FadeInTextEffect(lostText, true));
        return;
    }
    GameData& data = GameData::GetData();
    data.totalScore += AIEngine::currentLevel * ReadScore(me.score);
    data.Save();
    LeaderboardManager::instance()->SubmitScore(data.totalScore);
}

void UIManager::StartLostEffect() {
    KeepOfflineRecord(LocalResult::Lost);
    AnalyticsManager::instance()->LogEvent("Game", "Lose", "", 0);
    if (!winText || !lostText) return;
    ResetLabel(lostText);
    AddOne(opponent.score);
    StartCoroutine(_FadeInTextEffect(lostText, false));
    if (BoardManager::chessMode == ChessMode::TwoPlayer) {
        MoveLabel(winText, RESULT_UPPER_Y, true);
        MoveLabel(lostText, RESULT_LOWER_Y, false);
        winText->GetGameObject()->SetActive(false);
        StartCoroutine(_FadeInTextEffect(winText, true));
    }
}

void UIManager::StartDrawEffect() {
    KeepOfflineRecord(LocalResult::Draw);
    if (!drawText) return;
    ResetLabel(drawText);
    StartCoroutine(_FadeInTextEffect(drawText, false));
}

Task UIManager::_FadeInTextEffect(Text* txt, bool showOnly) {
    txt->GetGameObject()->SetActive(true);
    platform::Color colour = txt->color;
    float a = 0;
    txt->color = colour.WithAlpha(a);
    while (a <= 1) {
        a += FADE_IN_STEP;
        txt->color = colour.WithAlpha(platform::Mathf::Clamp01(a));
        co_await WaitForSeconds(FRAME_WAIT);
    }
    co_await WaitForSeconds(RESULT_HOLD_SECONDS);
    while (a >= 0) {
        a -= FADE_OUT_STEP;
        txt->color = colour.WithAlpha(platform::Mathf::Clamp01(a));
        co_await WaitForSeconds(FRAME_WAIT);
    }
    txt->GetGameObject()->SetActive(false);
    txt->color = colour.WithAlpha(1);
    if (!showOnly) AfterResult();
}

void UIManager::AfterResult() {
    bool online = BoardManager::chessMode == ChessMode::Online;
    if (platform::Settings::GetInt("neverRating", 0) == 0 && rateDialog) {
        platform::WeakRef<UIMatchReviewBar> bar(matchReviewBar);
        rateDialog->callback = [bar, online] {
            if (!online)
                if (UIMatchReviewBar* b = bar.Get()) b->Show();
        };
        rateDialog->GetGameObject()->SetActive(true);
        return;
    }
    if (!online && matchReviewBar) matchReviewBar->Show();
}
