#pragma once
// Internal to the renderer: frees the GPU-side copy a renderer attached to a texture.
// Texture2D calls it from its destructor; RenderSystem implements it.
namespace platform {
class Texture2D;
namespace render_detail {
void ReleaseTextureBackend(Texture2D& texture);
}
}  // namespace platform
