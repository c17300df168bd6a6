#include "platform/render/internal/DrawList.h"

#include <cstring>

namespace platform {

namespace {

// Floats compare by their bits: equal bits draw equal pixels, and a NaN equals itself.
bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameColor(Color a, Color b) {
    return SameBits(a.r, b.r) && SameBits(a.g, b.g) && SameBits(a.b, b.b) && SameBits(a.a, b.a);
}

bool SameRect(const Rect& a, const Rect& b) {
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.width, b.width) && SameBits(a.height, b.height);
}

bool SameCommand(const DrawCommand& a, const DrawCommand& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case DrawCommand::Kind::Unclip:
            return true;
        case DrawCommand::Kind::Clip:
            return SameRect(a.rect, b.rect);
        case DrawCommand::Kind::Fill:
            return SameRect(a.rect, b.rect) && SameColor(a.color, b.color);
        case DrawCommand::Kind::Texture:
            return a.texture == b.texture && a.textureVersion == b.textureVersion && a.src.x == b.src.x &&
                   a.src.y == b.src.y && a.src.w == b.src.w && a.src.h == b.src.h && SameRect(a.rect, b.rect) &&
                   SameColor(a.color, b.color) && SameBits(a.rotationDegrees, b.rotationDegrees) &&
                   SameBits(a.pivot.x, b.pivot.x) && SameBits(a.pivot.y, b.pivot.y) && a.flipX == b.flipX &&
                   a.flipY == b.flipY;
    }
    return false;
}

}  // namespace

void DrawList::Begin(int w, int h, Color clearColor) {
    width = w;
    height = h;
    clear = clearColor;
    commands.clear();  // keeps the capacity: a frame lists about as much as the last one
}

void DrawList::AddTexture(Texture2D& texture, PixelRect src, Rect dst, Color tint, float rotationDegrees,
                          Vector2 pivot, bool flipX, bool flipY) {
    DrawCommand c;
    c.kind = DrawCommand::Kind::Texture;
    c.texture = &texture;
    c.textureVersion = texture.Version();
    c.src = src;
    c.rect = dst;
    c.color = tint;
    c.rotationDegrees = rotationDegrees;
    c.pivot = pivot;
    c.flipX = flipX;
    c.flipY = flipY;
    commands.push_back(c);
}

void DrawList::AddFill(Rect dst, Color color) {
    DrawCommand c;
    c.kind = DrawCommand::Kind::Fill;
    c.rect = dst;
    c.color = color;
    commands.push_back(c);
}

void DrawList::AddClip(std::optional<Rect> clip) {
    DrawCommand c;
    c.kind = clip ? DrawCommand::Kind::Clip : DrawCommand::Kind::Unclip;
    if (clip) c.rect = *clip;
    commands.push_back(c);
}

bool DrawList::SameAs(const DrawList& other) const {
    if (width != other.width || height != other.height || !SameColor(clear, other.clear) ||
        commands.size() != other.commands.size())
        return false;
    for (size_t i = 0; i < commands.size(); ++i)
        if (!SameCommand(commands[i], other.commands[i])) return false;
    return true;
}

DrawTarget DrawList::RecordingTarget() {
    DrawTarget target;
    target.width = width;
    target.height = height;
    target.record = this;
    return target;
}

void DrawList::Replay(SDL_Renderer* renderer) const {
    DrawTarget target = BeginFrame(renderer, width, height, clear);
    for (const DrawCommand& c : commands) {
        switch (c.kind) {
            case DrawCommand::Kind::Texture:
                DrawTexture(target, *c.texture, c.src, c.rect, c.color, c.rotationDegrees, c.pivot, c.flipX,
                            c.flipY);
                break;
            case DrawCommand::Kind::Fill:
                FillRect(target, c.rect, c.color);
                break;
            case DrawCommand::Kind::Clip:
                SetClip(target, c.rect);
                break;
            case DrawCommand::Kind::Unclip:
                SetClip(target, std::nullopt);
                break;
        }
    }
    EndFrame(target);
}

}  // namespace platform
