#pragma once
// The computer opponent chosen in the picker.
#include <string>

#include "platform/render/Texture.h"

struct OfflineModeOpponent {
    std::string Name;
    int Engine = 1;
    int AILevel = 2;
    platform::TexturePtr avatar;
};
