#pragma once
// Draws the loaded scenes: cameras (world sprites by sorting order), then canvases.
// Used by both backends; the argument is the backend's SDL_Renderer, kept opaque here so
// that platform headers do not leak SDL types.
namespace platform {

class RenderSystem {
public:
    static void DrawFrame(void* sdlRenderer, int widthPixels, int heightPixels);
    // Frees GPU-side copies of textures (when a renderer is destroyed).
    static void ReleaseRendererResources();
};

}  // namespace platform
