#include "online/EmojiButton.h"

#include "online/GameScreen.h"

void EmojiButton::OnEmojiButtonClick() {
    if (gameScreen) gameScreen->OnEmojiSend(emojiIndex);
}
