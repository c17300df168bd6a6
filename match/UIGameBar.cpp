#include "match/UIGameBar.h"

#include "board/BoardManager.h"
#include "platform/scene/GameObject.h"

namespace {
void Show(platform::Button* button, bool visible) {
    if (button) button->GetGameObject()->SetActive(visible);
}
}  // namespace

void UIGameBar::Start() {
    bool online = BoardManager::chessMode == ChessMode::Online;
    if (online) {
        Show(restartButton, false);
        Show(undoButton, true);
    }
    for (platform::Button* b :
         {searchOpponentButton, requestDrawButton, requestLoseButton, chatButton, emojiButton})
        Show(b, online);
}
