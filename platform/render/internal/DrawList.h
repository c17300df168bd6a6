#pragma once
// Internal: a frame as the list of its drawing calls, recorded instead of drawn. Two lists
// that are equal draw the same picture (a texture is named by its address and its version,
// which no other picture shares), so a window can skip drawing a frame equal to the one it
// shows. Replaying a list makes the very calls that drawing the frame directly makes.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/internal/Draw.h"

namespace platform {

struct DrawCommand {
    enum class Kind : std::uint8_t { Texture, Fill, Clip, Unclip };
    Kind kind = Kind::Fill;
    bool flipX = false, flipY = false;
    Texture2D* texture = nullptr;  // only compared and drawn, never kept past the frame
    std::uint64_t textureVersion = 0;
    PixelRect src;
    Rect rect;  // destination, or the clip
    Color color;
    float rotationDegrees = 0;
    Vector2 pivot;
};

class DrawList {
public:
    void Begin(int width, int height, Color clear);
    void AddTexture(Texture2D& texture, PixelRect src, Rect dst, Color tint, float rotationDegrees, Vector2 pivot,
                    bool flipX, bool flipY);
    void AddFill(Rect dst, Color color);
    void AddClip(std::optional<Rect> clip);

    // Bit for bit: a coordinate that moved by the least amount makes the lists differ.
    bool SameAs(const DrawList& other) const;
    // Draws the frame onto the renderer (BeginFrame, the calls in order, EndFrame).
    void Replay(SDL_Renderer* renderer) const;
    // A target whose drawing calls land in this list.
    DrawTarget RecordingTarget();
    size_t Size() const { return commands.size(); }

private:
    int width = 0, height = 0;
    Color clear;
    std::vector<DrawCommand> commands;
};

// Records the loaded scenes' frame, as RenderSystem::DrawFrame would draw it.
void RecordScenes(DrawList& list, int widthPixels, int heightPixels);

namespace render_detail {
// True when the last frame drawn on a software renderer stood in plain sampling for a
// picture whose size had not settled: drawing the same list again looks better.
bool LastFrameWasProvisional();
}  // namespace render_detail

}  // namespace platform
