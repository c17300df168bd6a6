/*
 * Keeps a frame as a list of plain commands, compares two such lists, and plays one back through
 * the immediate drawing functions. Begin fixes the size and background that recording targets,
 * comparisons and Replay rely on, so it comes before the Add methods, which append in call order.
 * SameAs and ChangedRegion share one command comparison, and the region that ChangedRegion finds
 * is in the same top-left pixels that Replay takes as damage. Commands hold bare texture pointers
 * that Replay dereferences, so the textures must still exist by then.
 */
#include "platform/render/internal/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// Floats compare by their bits: equal bits draw equal pixels, and a NaN equals itself.
bool SameBits(float a, float b) {
    // 0.0 and -0.0 count as different, which can only cause a needless redraw and never a missed
    // one.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameColor(Color a, Color b) {
    return SameBits(a.r, b.r) && SameBits(a.g, b.g) && SameBits(a.b, b.b) && SameBits(a.a, b.a);
}

bool SameRect(const Rect& a, const Rect& b) {
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.width, b.width) &&
           SameBits(a.height, b.height);
}

bool SameCommand(const DrawCommand& a, const DrawCommand& b) {
    if (a.kind != b.kind) return false;
    // Only the fields that a kind uses are compared; a field added to DrawCommand has to be added
    // here too, or changes to it go unnoticed.
    switch (a.kind) {
        case DrawCommand::Kind::Unclip:
            return true;
        case DrawCommand::Kind::Clip:
            return SameRect(a.rect, b.rect);
        case DrawCommand::Kind::Fill:
            return SameRect(a.rect, b.rect) && SameColor(a.color, b.color);
        case DrawCommand::Kind::Texture:
            return a.texture == b.texture && a.textureVersion == b.textureVersion && a.src.x == b.src.x &&
                   a.src.y == b.src.y && a.src.w == b.src.w && a.src.h == b.src.h &&
                   SameRect(a.rect, b.rect) && SameColor(a.color, b.color) &&
                   SameBits(a.rotationDegrees, b.rotationDegrees) && SameBits(a.pivot.x, b.pivot.x) &&
                   SameBits(a.pivot.y, b.pivot.y) && a.flipX == b.flipX && a.flipY == b.flipY;
    }
    return false;
}

// Pixels around a call's rectangle that it may touch: rounding to whole pixels, filtering.
constexpr float BOUNDS_MARGIN = 2;
// Past this share of the screen a partial frame saves little.
constexpr float MAX_DAMAGE_SHARE = 0.5f;

// What a call may cover, in pixels with the origin at the lower left.
Rect Bounds(const DrawCommand& c) {
    Rect r = c.rect;
    if (c.kind == DrawCommand::Kind::Texture && c.rotationDegrees != 0) {
        // Turned about its pivot: inside the circle through its farthest corner.
        float px = r.x + r.width * c.pivot.x, py = r.y + r.height * c.pivot.y;
        // A 30 × 40 rectangle turned about its middle has its farthest corner 15 and 20 away, so
        // the radius is 25 and the box 50 × 50 before the margin. Taking the larger side of the
        // pivot also holds for a pivot outside 0–1.
        float dx = std::max(c.pivot.x, 1 - c.pivot.x) * r.width,
              dy = std::max(c.pivot.y, 1 - c.pivot.y) * r.height;
        float radius = std::sqrt(dx * dx + dy * dy);
        r = {px - radius, py - radius, 2 * radius, 2 * radius};
    }
    return {r.x - BOUNDS_MARGIN, r.y - BOUNDS_MARGIN, r.width + 2 * BOUNDS_MARGIN,
            r.height + 2 * BOUNDS_MARGIN};
}

// A rectangle with the origin at the lower left as whole pixels from the top left, within
// the screen.
IntRect ToPixels(Rect r, int width, int height) {
    // Edges round outward so that partly covered pixels count. With height 100, y 10.2 and height
    // 20 span rows 10 to 31 from the bottom, which become y 69 and height 21 from the top.
    float x0 = std::max(0.0f, std::floor(r.x)), y0 = std::max(0.0f, std::floor(r.y));
    float x1 = std::min(static_cast<float>(width), std::ceil(r.x + r.width));
    float y1 = std::min(static_cast<float>(height), std::ceil(r.y + r.height));
    // Wholly off the screen: the empty rectangle adds nothing in Union and never passes Overlap.
    if (x1 <= x0 || y1 <= y0) return {};
    return {static_cast<int>(x0), static_cast<int>(height - y1), static_cast<int>(x1 - x0),
            static_cast<int>(y1 - y0)};
}

// Rectangles that merely share an edge do not overlap, and an empty one overlaps nothing.
bool Overlap(IntRect a, IntRect b) {
    return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w &&
           a.y < b.y + b.h && b.y < a.y + a.h;
}

}  // namespace

// An empty rectangle is neutral, so a running union can start from one; without the early returns
// its origin would stretch the result towards the corner.
IntRect Union(IntRect a, IntRect b) {
    if (a.w <= 0 || a.h <= 0) return b;
    if (b.w <= 0 || b.h <= 0) return a;
    int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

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
    // Read at recording time, so two recordings of the same texture object differ once its version
    // has moved on.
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

std::optional<IntRect> DrawList::ChangedRegion(const DrawList& previous) const {
    if (width != previous.width || height != previous.height || !SameColor(clear, previous.clear) ||
        commands.size() != previous.commands.size())
        return std::nullopt;
    IntRect region;
    for (size_t i = 0; i < commands.size(); ++i) {
        // Calls are paired by position, which is why lists of different length were turned away
        // above.
        const DrawCommand &now = commands[i], &then = previous.commands[i];
        if (SameCommand(now, then)) continue;
        bool drawing = now.kind == DrawCommand::Kind::Texture || now.kind == DrawCommand::Kind::Fill;
        // A changed clip alters what later, unchanged calls show, and their own bounds would not
        // reveal that.
        if (now.kind != then.kind || !drawing) return std::nullopt;  // the calls' sequence or a clip changed
        // Both places count: the new one to draw the picture, the old one to remove it. A
        // 10-pixel-wide fill moving from x 0 to x 50 gives 0–12 and 48–62 with the margin, so the
        // union is 62 wide.
        region = Union(region, ToPixels(Bounds(now), width, height));
        region = Union(region, ToPixels(Bounds(then), width, height));
    }
    // The cast comes first so that the product is a float and cannot overflow an int. On a 1000 ×
    // 800 screen the limit is 400,000 pixels, and a region of exactly that size is still drawn in
    // part.
    if (static_cast<float>(region.w) * region.h > MAX_DAMAGE_SHARE * width * height) return std::nullopt;
    // Equal lists end here with an empty region, which is not the same answer as nullopt.
    return region;
}

// The target copies the size and points back at this list, so call it after Begin and keep the
// list in place while the target is in use.
DrawTarget DrawList::RecordingTarget() {
    DrawTarget target;
    target.width = width;
    target.height = height;
    target.record = this;
    return target;
}

// Follows the clip state through the list, since a covering picture inside a clip paints only part
// of the frame. The scan runs to the end because a later covering call hides more.
std::optional<size_t> DrawList::LastCovering(SDL_Renderer* renderer) const {
    std::optional<size_t> last;
    bool clipped = false;
    for (size_t i = 0; i < commands.size(); ++i) {
        const DrawCommand& c = commands[i];
        if (c.kind == DrawCommand::Kind::Clip || c.kind == DrawCommand::Kind::Unclip)
            clipped = c.kind == DrawCommand::Kind::Clip;
        else if (c.kind == DrawCommand::Kind::Texture && !clipped &&
                 CoversFrame(renderer, width, height, *c.texture, c.src, c.rect, c.color, c.rotationDegrees))
            last = i;
    }
    return last;
}

std::optional<IntRect> DrawList::Replay(SDL_Renderer* renderer, std::optional<IntRect> damage,
                                        bool skipCovered) const {
    // From the last call that covers the whole frame with no clip set: it hides every call
    // before it, and those leave no clip behind.
    std::optional<size_t> covering = skipCovered ? LastCovering(renderer) : std::nullopt;
    DrawTarget target = BeginWindowFrame(renderer, width, height, clear, damage, covering.has_value());
    const size_t first = covering.value_or(0);
    // Drops a flag left by earlier drawing, which would otherwise be charged to the first texture
    // drawn here.
    render_detail::TakeProvisional();
    IntRect provisional;
    for (size_t i = first; i < commands.size(); ++i) {
        const DrawCommand& c = commands[i];
        switch (c.kind) {
            case DrawCommand::Kind::Texture: {
                IntRect bounds = ToPixels(Bounds(c), width, height);
                // Leaves only the switch, so the loop goes on. Clip commands have no such test
                // because they set state for the calls after them.
                if (target.damage && !Overlap(bounds, *target.damage)) break;
                DrawTexture(target, *c.texture, c.src, c.rect, c.color, c.rotationDegrees, c.pivot, c.flipX,
                            c.flipY);
                // Asked after each texture, so only the bounds of those drawn provisionally are
                // gathered.
                if (render_detail::TakeProvisional()) provisional = Union(provisional, bounds);
                break;
            }
            case DrawCommand::Kind::Fill:
                if (target.damage && !Overlap(ToPixels(Bounds(c), width, height), *target.damage)) break;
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
    if (provisional.w <= 0 || provisional.h <= 0) return std::nullopt;
    return provisional;
}

}  // namespace platform
