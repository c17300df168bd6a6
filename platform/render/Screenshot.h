#pragma once
// Writes what a renderer drew to a PNG file. The argument is the backend's SDL_Renderer,
// opaque here like in RenderSystem.
#include <string>

#include "platform/render/Texture.h"

namespace platform {

class Screenshot {
public:
    // The renderer's current picture, widthPixels × heightPixels.
    static TexturePtr Capture(void* sdlRenderer, int widthPixels, int heightPixels);
    static bool SavePng(void* sdlRenderer, int widthPixels, int heightPixels, const std::string& path,
                        std::string& error);
    static bool WritePng(const Texture2D& picture, const std::string& path, std::string& error);
};

}  // namespace platform
