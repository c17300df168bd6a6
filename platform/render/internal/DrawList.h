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
    void AddTexture(Texture2D& texture, PixelRect src, Rect dst, Color tint, float rotationDegrees,
                    Vector2 pivot, bool flipX, bool flipY);
    void AddFill(Rect dst, Color color);
    void AddClip(std::optional<Rect> clip);

    // Bit for bit: a coordinate that moved by the least amount makes the lists differ.
    bool SameAs(const DrawList& other) const;
    // Where this frame's picture may differ from `previous`'s (pixels, origin top left): what
    // the calls that changed covered then and cover now. Nullopt when the two differ in
    // more than some calls (size, background, the calls' sequence or clips), or over much
    // of the screen: then all of it is drawn.
    std::optional<IntRect> ChangedRegion(const DrawList& previous) const;
    // Draws the frame as a window frame (BeginWindowFrame, the calls in order, EndFrame):
    // within `damage` only, when given, where calls that cannot reach it are skipped.
    // Calls under the last one that paints the whole frame opaquely are skipped, and so is the
    // clear (`skipCovered` false draws them all, for comparison).
    // Returns where pictures whose size had not settled were drawn with plain sampling: drawn
    // again once they hold still, they look better.
    std::optional<IntRect> Replay(SDL_Renderer* renderer, std::optional<IntRect> damage = std::nullopt,
                                  bool skipCovered = true) const;
    // A target whose drawing calls land in this list.
    DrawTarget RecordingTarget();
    size_t Size() const { return commands.size(); }

private:
    // The last call that paints the whole frame opaquely, outside any clip.
    std::optional<size_t> LastCovering(SDL_Renderer* renderer) const;
    int width = 0, height = 0;
    Color clear;
    std::vector<DrawCommand> commands;
};

// Records the loaded scenes' frame, as RenderSystem::DrawFrame would draw it.
void RecordScenes(DrawList& list, int widthPixels, int heightPixels);

// The smallest rectangle holding both.
IntRect Union(IntRect a, IntRect b);

namespace render_detail {
// Whether a picture was drawn with plain sampling (its size had not settled) since the last
// call.
bool TakeProvisional();
}  // namespace render_detail

}  // namespace platform
