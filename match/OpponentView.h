#pragma once
// One player panel of the HUD: avatar, name, online gold, clock, win counter, turn flash,
// and the turn marks: an amber rim on the panel of the side to move, a shade over the other.
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class AvatarFlash;

struct OpponentView {
    platform::RawImage* avatar = nullptr;
    platform::Text* name = nullptr;
    platform::GameObject* goldRow = nullptr;
    platform::Text* gold = nullptr;
    platform::Text* time = nullptr;
    platform::Text* score = nullptr;  // the win counter, a decimal number
    AvatarFlash* flash = nullptr;
    platform::GameObject* turnFrame = nullptr;
    platform::GameObject* waitShade = nullptr;
};
