// Replay of a finished match: the stones reappear one per second in play order.
#include "board/BoardManager.h"
#include "board/UIMatchReviewBar.h"
#include "data/LanguageManager.h"
#include "match/UIManager.h"
#include "platform/scene/GameObject.h"

void BoardManager::ReviewMatch() {
    if (isReviewing) return;
    for (Chess* chess : State) chess->GetGameObject()->SetActive(false);
    StartCoroutine(_RunReviewSequence());
}

platform::Task BoardManager::_RunReviewSequence() {
    if (LastMoveMark) LastMoveMark->SetActive(false);
    isReviewing = true;
    co_await platform::WaitForSeconds(1);
    // By index: nothing changes State while the board is finished, but stay safe regardless.
    for (size_t i = 0; i < State.size(); ++i) {
        State[i]->GetGameObject()->SetActive(true);
        PlayStoneSound();
        co_await platform::WaitForSeconds(1);
    }
    if (UIMatchReviewBar* bar = UIManager::instance()->matchReviewBar; bar && bar->reviewText)
        bar->reviewText->SetText(LanguageManager::instance()->GetStringByKey("match_review"));
    PlaceLastMoveMark();
    isReviewing = false;
}
