#pragma once
// One emoji of the emoji board: a press sends that emoji.
#include "platform/scene/Component.h"
#include "platform/ui/Text.h"

class GameScreen;

class EmojiButton : public platform::Component {
public:
    int emojiIndex = 0;
    platform::Text* text = nullptr;  // shows "<sprite=emojiIndex>"
    GameScreen* gameScreen = nullptr;

    void OnEmojiButtonClick();
};
