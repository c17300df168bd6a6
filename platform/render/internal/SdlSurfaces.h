#pragma once
// Internal to the platform's drawing code (never included by game code): conversions
// between SDL surfaces and textures.
#include "platform/render/Texture.h"

struct SDL_Surface;

namespace platform {

// Copies any SDL surface into a new RGBA8 texture; nullptr when the surface is null.
TexturePtr SurfaceToTexture(SDL_Surface* surface);

}  // namespace platform
