#include "platform/render/internal/Draw.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <map>
#include <set>
#include <utility>

#include "platform/render/RenderSystem.h"
#include "platform/render/internal/DrawList.h"
#include "platform/render/internal/Resample.h"
#include "platform/render/internal/SoftwareFrame.h"
#include "platform/render/internal/TextureBackend.h"

namespace platform {

namespace {

// A texture can be drawn at several sizes at once (a stone on the board and in the HUD, the
// nine pieces of a sliced panel at each panel size); the least recently used go first.
constexpr size_t MAX_SIZED_COPIES = 32;
// The copies of one picture stay under this many bytes (of video memory for a hardware
// renderer): a board pinched through many sizes keeps only its latest few.
constexpr size_t MAX_COPY_BYTES = 16u << 20;

// A resized copy: premultiplied pixels for the software compositor, or an SDL texture of
// its own for a hardware renderer (linear filtering alone skips texels when it shrinks a
// picture by more than about a quarter, and a stone's edge turns to steps).
struct SizedCopy {
    PixelRect src;
    int w = 0, h = 0;
    PremultipliedImage image;
    SDL_Texture* hardware = nullptr;
};

void ReleaseCopy(SizedCopy& copy) {
    if (copy.hardware) SDL_DestroyTexture(copy.hardware);
    copy.hardware = nullptr;
}

// What a renderer keeps of a texture: an SDL texture for a hardware renderer, premultiplied
// pixels and resized copies for the software compositor.
struct SizeKey {
    PixelRect src;
    int w = 0, h = 0;
    bool operator==(const SizeKey& o) const {
        return w == o.w && h == o.h && src.x == o.src.x && src.y == o.src.y && src.w == o.src.w &&
               src.h == o.src.h;
    }
};

// A tile of a picture drawn far larger than the frame (the table cloth under a zoomed board):
// such a picture is resized only in the tiles a frame shows, and only the latest size's are kept.
constexpr int TILE = 256;
constexpr std::int64_t TILED_OVER_FRAMES = 2;  // tiled when the drawn size exceeds the frame this many times
constexpr size_t MAX_TILE_BYTES = 24u << 20;

struct Tile {
    SizeKey key;
    int column = 0, row = 0;
    PremultipliedImage image;
};

struct GpuTexture {
    SDL_Renderer* renderer = nullptr;
    std::uint64_t version = 0;
    SDL_Texture* full = nullptr;
    std::optional<PremultipliedImage> soft;
    std::list<SizedCopy> copies;  // most recently used first
    std::list<Tile> tiles;        // most recently used first, all of one size
    // Sizes asked for that had no copy, by frame: a picture whose size changes (a zoom, a
    // pop) is drawn with plain sampling until its size holds still for a frame.
    std::int64_t missFrame = -10;
    int missStreak = 0;
    std::vector<SizeKey> missedBefore, missedNow;
    // The last region asked whether it is opaque, and the answer (CoversFrame asks each frame).
    std::optional<std::pair<SizeKey, bool>> opaque;
};

std::int64_t frameIndex = 0;
bool drewProvisional = false;  // a picture was drawn with plain sampling since the last TakeProvisional

// Frames in a row with a new size before resizing waits for the size to settle.
constexpr int ANIMATED_AFTER_FRAMES = 2;

// Never destroyed: textures held by other static objects may be freed after it at exit.
std::set<Texture2D*>& Uploaded() {
    static auto* uploaded = new std::set<Texture2D*>;
    return *uploaded;
}

Uint8 Byte(float v) {
    return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

struct Presenter {
    SoftwareFrame frame;
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    // The frame is drawn in the texture's own pixels (locked from the frame's start to its
    // end): SDL's software renderer hands out the texture's surface, which keeps the last
    // frame, so nothing is copied into it. Else the frame's own buffer is copied in at the end.
    bool locked = false;
    bool textureHoldsFrame = false;  // the texture shows the last frame drawn
    SDL_Texture* canvas = nullptr;   // GPU renderers: the window frame, kept between frames
    int canvasWidth = 0, canvasHeight = 0;
};

std::uint32_t Rgb(Color c) {
    return static_cast<std::uint32_t>(Byte(c.r)) << 16 | Byte(c.g) << 8 | Byte(c.b);
}

IntRect Intersect(IntRect a, IntRect b) {
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

std::map<SDL_Renderer*, Presenter>& Presenters() {
    static std::map<SDL_Renderer*, Presenter> presenters;
    return presenters;
}

// The software frame's streaming texture, at the frame's size.
void EnsureTexture(SDL_Renderer* renderer, Presenter& p, int width, int height) {
    if (p.texture && p.width == width && p.height == height) return;
    if (p.texture) SDL_DestroyTexture(p.texture);
    p.texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
    p.width = width;
    p.height = height;
    p.textureHoldsFrame = false;
    if (p.texture) SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_NONE);
}

// Locks the streaming texture for the frame to be drawn in its own pixels; the pixels and
// their row length, or nullptr when it cannot be locked.
std::uint32_t* LockTexture(Presenter& p, int& rowPixels) {
    void* pixels = nullptr;
    int pitch = 0;
    p.locked = SDL_LockTexture(p.texture, nullptr, &pixels, &pitch) == 0 && pitch % 4 == 0;
    rowPixels = p.locked ? pitch / 4 : 0;
    return p.locked ? static_cast<std::uint32_t*>(pixels) : nullptr;
}

GpuTexture& Prepare(SDL_Renderer* renderer, Texture2D& texture) {
    auto* gpu = static_cast<GpuTexture*>(texture.backendData);
    if (gpu && (gpu->renderer != renderer || gpu->version != texture.Version())) {
        render_detail::ReleaseTextureBackend(texture);
        gpu = nullptr;
    }
    if (!gpu) {
        gpu = new GpuTexture;
        gpu->renderer = renderer;
        gpu->version = texture.Version();
        texture.backendData = gpu;
        Uploaded().insert(&texture);
    }
    return *gpu;
}

SDL_Texture* HardwareTexture(SDL_Renderer* renderer, Texture2D& texture, GpuTexture& gpu) {
    if (!gpu.full && texture.Width() > 0 && texture.Height() > 0) {
        gpu.full = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                     texture.Width(), texture.Height());
        if (!gpu.full) return nullptr;
        SDL_UpdateTexture(gpu.full, nullptr, texture.Pixels().data(), texture.Width() * 4);
        SDL_SetTextureBlendMode(gpu.full, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(gpu.full, SDL_ScaleModeLinear);
    }
    return gpu.full;
}

const PremultipliedImage& SoftImage(Texture2D& texture, GpuTexture& gpu) {
    if (!gpu.soft) gpu.soft = Premultiply(texture.Pixels().data(), texture.Width(), texture.Height());
    return *gpu.soft;
}

SDL_Texture* UploadRgba(SDL_Renderer* renderer, const std::uint8_t* rgba, int w, int h) {
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) return nullptr;
    SDL_UpdateTexture(t, nullptr, rgba, w * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

bool SameRegion(PixelRect a, PixelRect b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// A size with no resized copy yet: whether to resize now, or draw with plain sampling while
// the size animates (a new size of a region already drawn at another, or sizes changing
// frame after frame) until it holds still for a frame.
bool ResizeNow(GpuTexture& gpu, PixelRect src, int w, int h, bool resized) {
    if (gpu.missFrame != frameIndex) {
        bool consecutive = gpu.missFrame == frameIndex - 1;
        gpu.missStreak = consecutive ? gpu.missStreak + 1 : 1;
        gpu.missedBefore = consecutive ? std::move(gpu.missedNow) : std::vector<SizeKey>{};
        gpu.missedNow.clear();
        gpu.missFrame = frameIndex;
    }
    SizeKey key{src, w, h};
    bool settled = std::find(gpu.missedBefore.begin(), gpu.missedBefore.end(), key) != gpu.missedBefore.end();
    gpu.missedNow.push_back(key);
    if ((resized || gpu.missStreak >= ANIMATED_AFTER_FRAMES) && !settled) {
        drewProvisional = true;
        return false;
    }
    return true;
}

// The resized copy (for the software compositor, or uploaded when `hardware`), or nullptr
// while the picture's size is animating.
const SizedCopy* SizedCopyOf(Texture2D& texture, GpuTexture& gpu, PixelRect src, int w, int h,
                             bool hardware) {
    for (auto it = gpu.copies.begin(); it != gpu.copies.end(); ++it)
        if (it->w == w && it->h == h && SameRegion(it->src, src)) {
            gpu.copies.splice(gpu.copies.begin(), gpu.copies, it);
            return &gpu.copies.front();
        }
    // A new size of a region already drawn at another size is a resize in progress.
    bool resized = std::any_of(gpu.copies.begin(), gpu.copies.end(),
                               [&](const SizedCopy& c) { return SameRegion(c.src, src); });
    if (!ResizeNow(gpu, src, w, h, resized)) return nullptr;
    std::vector<std::uint8_t> pixels =
        ResampleRgba(texture.Pixels().data(), texture.Width(), src.x, src.y, src.w, src.h, w, h);
    SizedCopy copy{src, w, h, {}, nullptr};
    if (hardware) {
        copy.hardware = UploadRgba(gpu.renderer, pixels.data(), w, h);
        if (!copy.hardware) return nullptr;
    } else {
        copy.image = Premultiply(pixels.data(), w, h);
    }
    gpu.copies.push_front(std::move(copy));
    auto copyBytes = [&gpu] {
        size_t bytes = 0;
        for (const SizedCopy& c : gpu.copies) bytes += static_cast<size_t>(c.w) * c.h * 4;
        return bytes;
    };
    while (gpu.copies.size() > MAX_SIZED_COPIES || (gpu.copies.size() > 1 && copyBytes() > MAX_COPY_BYTES)) {
        ReleaseCopy(gpu.copies.back());
        gpu.copies.pop_back();
    }
    return &gpu.copies.front();
}

// Draws a picture resized to w × h at (x0, y0) from the tiles that fall inside `visible`
// (frame pixels), making the missing ones; false while its size animates (nothing drawn).
bool DrawTiles(SoftwareFrame& frame, Texture2D& texture, GpuTexture& gpu, PixelRect src, int x0, int y0,
               int w, int h, IntRect visible, Tint tint) {
    const SizeKey key{src, w, h};
    const bool known =
        std::any_of(gpu.tiles.begin(), gpu.tiles.end(), [&](const Tile& t) { return t.key == key; });
    if (!known) {
        const bool resized =
            !gpu.tiles.empty() || std::any_of(gpu.copies.begin(), gpu.copies.end(),
                                              [&](const SizedCopy& c) { return SameRegion(c.src, src); });
        if (!ResizeNow(gpu, src, w, h, resized)) return false;
        gpu.tiles.clear();  // the last size's: a zoom seldom returns to exactly the same size
    }
    IntRect area = Intersect(visible, {x0, y0, w, h});
    if (area.w <= 0 || area.h <= 0) return true;
    const int c0 = (area.x - x0) / TILE, c1 = (area.x + area.w - 1 - x0) / TILE;
    const int r0 = (area.y - y0) / TILE, r1 = (area.y + area.h - 1 - y0) / TILE;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            auto it = std::find_if(gpu.tiles.begin(), gpu.tiles.end(), [&](const Tile& t) {
                return t.key == key && t.column == c && t.row == r;
            });
            if (it == gpu.tiles.end()) {
                const ResampleWindow window{c * TILE, r * TILE, std::min(TILE, w - c * TILE),
                                            std::min(TILE, h - r * TILE)};
                std::vector<std::uint8_t> pixels = ResampleRgbaWindow(
                    texture.Pixels().data(), texture.Width(), src.x, src.y, src.w, src.h, w, h, window);
                gpu.tiles.push_front({key, c, r, Premultiply(pixels.data(), window.w, window.h)});
            } else {
                gpu.tiles.splice(gpu.tiles.begin(), gpu.tiles, it);
            }
            const PremultipliedImage& image = gpu.tiles.front().image;
            frame.Blit(image, {0, 0, image.width, image.height}, x0 + c * TILE, y0 + r * TILE, tint, false,
                       false);
        }
    // The tiles this frame drew stay (they are at the front), however large the frame.
    const size_t shown = static_cast<size_t>(r1 - r0 + 1) * (c1 - c0 + 1);
    const size_t cap = std::max(MAX_TILE_BYTES, shown * TILE * TILE * 4);
    size_t bytes = 0;
    for (const Tile& t : gpu.tiles) bytes += static_cast<size_t>(t.image.width) * t.image.height * 4;
    while (gpu.tiles.size() > shown && bytes > cap) {
        const Tile& last = gpu.tiles.back();
        bytes -= static_cast<size_t>(last.image.width) * last.image.height * 4;
        gpu.tiles.pop_back();
    }
    return true;
}

const PremultipliedImage* SizedImage(Texture2D& texture, GpuTexture& gpu, PixelRect src, int w, int h) {
    const SizedCopy* copy = SizedCopyOf(texture, gpu, src, w, h, false);
    return copy ? &copy->image : nullptr;
}

// A hardware renderer shrinks a picture through a resized copy once the drawn size is below
// three quarters of the source in either direction; nearer sizes filter well as they are.
bool NeedsHardwareCopy(PixelRect src, int w, int h) {
    return w > 0 && h > 0 && (w * 4 < src.w * 3 || h * 4 < src.h * 3);
}

Tint ToTint(Color c) {
    auto k = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 256)); };
    return {k(c.r), k(c.g), k(c.b), k(c.a)};
}

bool ValidRegion(const Texture2D& t, PixelRect src) {
    return src.w > 0 && src.h > 0 && src.x >= 0 && src.y >= 0 && src.x + src.w <= t.Width() &&
           src.y + src.h <= t.Height();
}

}  // namespace

namespace render_detail {
void ReleaseTextureBackend(Texture2D& texture) {
    auto* gpu = static_cast<GpuTexture*>(texture.backendData);
    if (!gpu) return;
    if (gpu->full) SDL_DestroyTexture(gpu->full);
    for (SizedCopy& copy : gpu->copies) ReleaseCopy(copy);
    delete gpu;
    texture.backendData = nullptr;
    Uploaded().erase(&texture);
}

bool TakeProvisional() {
    return std::exchange(drewProvisional, false);
}
}  // namespace render_detail

void RenderSystem::ReleaseRendererResources() {
    for (Texture2D* t : std::set<Texture2D*>(Uploaded())) render_detail::ReleaseTextureBackend(*t);
    for (auto& [renderer, presenter] : Presenters()) {
        if (presenter.texture) SDL_DestroyTexture(presenter.texture);
        if (presenter.canvas) SDL_DestroyTexture(presenter.canvas);
    }
    Presenters().clear();
}

DrawTarget BeginFrame(SDL_Renderer* renderer, int width, int height, Color clear, bool covered) {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    DrawTarget target{renderer, width, height, nullptr};
    ++frameIndex;
    if (info.flags & SDL_RENDERER_SOFTWARE) {
        Presenter& p = Presenters()[renderer];
        EnsureTexture(renderer, p, width, height);
        int rowPixels = 0;
        std::uint32_t* memory = p.texture ? LockTexture(p, rowPixels) : nullptr;
        p.frame.Begin(width, height, Rgb(clear), !covered, memory, rowPixels);
        target.frame = &p.frame;
    } else {
        SDL_SetRenderDrawColor(renderer, Byte(clear.r), Byte(clear.g), Byte(clear.b), 255);
        SDL_RenderFillRect(renderer, nullptr);
    }
    return target;
}

DrawTarget BeginWindowFrame(SDL_Renderer* renderer, int width, int height, Color clear,
                            std::optional<IntRect> damage, bool covered) {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    Presenter& p = Presenters()[renderer];
    if (info.flags & SDL_RENDERER_SOFTWARE) {
        if (!damage || p.frame.Width() != width || p.frame.Height() != height || !p.texture ||
            !p.textureHoldsFrame)
            return BeginFrame(renderer, width, height, clear, covered);
        int rowPixels = 0;
        std::uint32_t* pixels = LockTexture(p, rowPixels);
        if (!pixels) {
            p.textureHoldsFrame = false;  // the frame's own buffer may be behind: all of it is drawn
            return BeginFrame(renderer, width, height, clear, covered);
        }
        ++frameIndex;
        DrawTarget target{renderer, width, height, &p.frame};
        target.damage = Intersect(*damage, {0, 0, width, height});
        p.frame.BeginPart(*target.damage, Rgb(clear), !covered, pixels, rowPixels);
        p.frame.SetClip(target.damage);
        return target;
    }
    if (!p.canvas || p.canvasWidth != width || p.canvasHeight != height) {
        if (p.canvas) SDL_DestroyTexture(p.canvas);
        p.canvas =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
        p.canvasWidth = width;
        p.canvasHeight = height;
        damage.reset();  // a new canvas holds nothing yet
        if (p.canvas) SDL_SetTextureBlendMode(p.canvas, SDL_BLENDMODE_NONE);
    }
    if (!p.canvas || SDL_SetRenderTarget(renderer, p.canvas) != 0)
        return BeginFrame(renderer, width, height, clear);
    if (!damage) {
        DrawTarget target = BeginFrame(renderer, width, height, clear);
        target.canvas = p.canvas;
        return target;
    }
    ++frameIndex;
    DrawTarget target{renderer, width, height, nullptr};
    target.canvas = p.canvas;
    target.damage = Intersect(*damage, {0, 0, width, height});
    SDL_Rect r{target.damage->x, target.damage->y, target.damage->w, target.damage->h};
    SDL_RenderSetClipRect(renderer, &r);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, Byte(clear.r), Byte(clear.g), Byte(clear.b), 255);
    SDL_RenderFillRect(renderer, &r);
    return target;
}

void EndFrame(const DrawTarget& target) {
    SDL_RenderSetClipRect(target.renderer, nullptr);
    if (target.canvas) {
        SDL_SetRenderTarget(target.renderer, nullptr);
        SDL_RenderCopy(target.renderer, target.canvas, nullptr, nullptr);
        return;
    }
    if (!target.frame) return;
    Presenter& p = Presenters()[target.renderer];
    if (!p.texture) return;
    if (p.locked) {
        SDL_UnlockTexture(p.texture);
        p.locked = false;
        p.textureHoldsFrame = true;
    } else {
        const SoftwareFrame& f = p.frame;
        SDL_UpdateTexture(p.texture, nullptr, f.Pixels(), f.RowPixels() * 4);
        p.textureHoldsFrame = false;  // the next frame is drawn in the frame's own buffer again
    }
    SDL_RenderCopy(target.renderer, p.texture, nullptr, nullptr);
}

void SetClip(const DrawTarget& target, std::optional<Rect> clip) {
    if (target.record) {
        target.record->AddClip(clip);
        return;
    }
    std::optional<IntRect> r;
    if (clip) {
        int x0 = static_cast<int>(std::floor(clip->x)),
            x1 = static_cast<int>(std::ceil(clip->x + clip->width));
        int top = static_cast<int>(std::floor(target.height - (clip->y + clip->height)));
        int bottom = static_cast<int>(std::ceil(target.height - clip->y));
        r = IntRect{x0, top, x1 - x0, bottom - top};
    }
    // A partial frame draws inside its damage only.
    if (target.damage) r = r ? Intersect(*r, *target.damage) : *target.damage;
    if (target.frame) {
        target.frame->SetClip(r);
        return;
    }
    if (r) {
        SDL_Rect s{r->x, r->y, r->w, r->h};
        SDL_RenderSetClipRect(target.renderer, &s);
    } else {
        SDL_RenderSetClipRect(target.renderer, nullptr);
    }
}

void DrawTexture(const DrawTarget& target, Texture2D& texture, PixelRect src, Rect dst, Color tint,
                 float rotationDegrees, Vector2 pivot, bool flipX, bool flipY) {
    if (tint.a <= 0 || dst.width <= 0 || dst.height <= 0 || !ValidRegion(texture, src)) return;
    if (target.record) {
        target.record->AddTexture(texture, src, dst, tint, rotationDegrees, pivot, flipX, flipY);
        return;
    }
    GpuTexture& gpu = Prepare(target.renderer, texture);
    // Screen y points up; the frame's and SDL's point down.
    float top = target.height - (dst.y + dst.height);
    if (target.frame) {
        if (rotationDegrees != 0) {
            // Resized first (smooth), then turned with bilinear sampling.
            int w = std::max(1, static_cast<int>(std::lround(dst.width))),
                h = std::max(1, static_cast<int>(std::lround(dst.height)));
            const PremultipliedImage* sized =
                w == src.w && h == src.h ? nullptr : SizedImage(texture, gpu, src, w, h);
            const PremultipliedImage& image = sized ? *sized : SoftImage(texture, gpu);
            IntRect region = sized ? IntRect{0, 0, w, h} : IntRect{src.x, src.y, src.w, src.h};
            target.frame->BlitRotated(image, region, dst.x, top, dst.width, dst.height, rotationDegrees,
                                      dst.width * pivot.x, dst.height * (1 - pivot.y), ToTint(tint), flipX,
                                      flipY);
            return;
        }
        // Snap to whole pixels; the size is rounded on its own so that equal sprites at
        // different places share one resized copy.
        int x0 = static_cast<int>(std::lround(dst.x)), y0 = static_cast<int>(std::lround(top));
        int w = static_cast<int>(std::lround(dst.width)), h = static_cast<int>(std::lround(dst.height));
        if (w <= 0 || h <= 0) return;
        const bool tiled = !flipX && !flipY &&
                           static_cast<std::int64_t>(w) * h >
                               TILED_OVER_FRAMES * target.width * static_cast<std::int64_t>(target.height);
        const IntRect visible = target.damage ? Intersect(*target.damage, {0, 0, target.width, target.height})
                                              : IntRect{0, 0, target.width, target.height};
        if (w == src.w && h == src.h) {
            target.frame->Blit(SoftImage(texture, gpu), {src.x, src.y, src.w, src.h}, x0, y0, ToTint(tint),
                               flipX, flipY);
        } else if (tiled) {
            if (!DrawTiles(*target.frame, texture, gpu, src, x0, y0, w, h, visible, ToTint(tint)))
                target.frame->BlitScaled(SoftImage(texture, gpu), {src.x, src.y, src.w, src.h}, x0, y0, w, h,
                                         ToTint(tint), flipX, flipY);
        } else if (const PremultipliedImage* sized = SizedImage(texture, gpu, src, w, h)) {
            target.frame->Blit(*sized, {0, 0, w, h}, x0, y0, ToTint(tint), flipX, flipY);
        } else {
            target.frame->BlitScaled(SoftImage(texture, gpu), {src.x, src.y, src.w, src.h}, x0, y0, w, h,
                                     ToTint(tint), flipX, flipY);
        }
        return;
    }
    SDL_Texture* t = HardwareTexture(target.renderer, texture, gpu);
    if (!t) return;
    SDL_Rect srcRect{src.x, src.y, src.w, src.h};
    int sizedW = static_cast<int>(std::lround(dst.width)), sizedH = static_cast<int>(std::lround(dst.height));
    if (NeedsHardwareCopy(src, sizedW, sizedH)) {
        // While the size animates the full picture is drawn and redrawn once it settles.
        if (const SizedCopy* sized = SizedCopyOf(texture, gpu, src, sizedW, sizedH, true)) {
            t = sized->hardware;
            srcRect = {0, 0, sizedW, sizedH};
        }
    }
    SDL_SetTextureColorMod(t, Byte(tint.r), Byte(tint.g), Byte(tint.b));
    SDL_SetTextureAlphaMod(t, Byte(tint.a));
    SDL_FRect d{dst.x, top, dst.width, dst.height};
    if (rotationDegrees == 0) {
        // Whole-pixel edges: the pieces of a sliced panel meet without seams.
        float x0 = std::round(dst.x), y0 = std::round(top);
        d = {x0, y0, std::round(dst.x + dst.width) - x0, std::round(top + dst.height) - y0};
    }
    SDL_FPoint centre{dst.width * pivot.x, dst.height * (1 - pivot.y)};
    int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    SDL_RenderCopyExF(target.renderer, t, &srcRect, &d, -rotationDegrees, &centre,
                      static_cast<SDL_RendererFlip>(flip));
}

bool CoversFrame(SDL_Renderer* renderer, int width, int height, Texture2D& texture, PixelRect src, Rect dst,
                 Color tint, float rotationDegrees) {
    // The same whole-pixel rectangle DrawTexture draws (a turned picture has soft edges).
    if (rotationDegrees != 0 || ToTint(tint).a < 256 || !ValidRegion(texture, src)) return false;
    float top = height - (dst.y + dst.height);
    int x0 = static_cast<int>(std::lround(dst.x)), y0 = static_cast<int>(std::lround(top));
    int w = static_cast<int>(std::lround(dst.width)), h = static_cast<int>(std::lround(dst.height));
    if (x0 > 0 || y0 > 0 || x0 + w < width || y0 + h < height) return false;
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_SOFTWARE)) return false;
    GpuTexture& gpu = Prepare(renderer, texture);
    SizeKey key{src, 0, 0};
    if (!gpu.opaque || !(gpu.opaque->first == key)) {
        bool opaque = true;
        const std::vector<std::uint8_t>& rgba = texture.Pixels();
        for (int y = src.y; y < src.y + src.h && opaque; ++y) {
            const std::uint8_t* p = rgba.data() + (static_cast<size_t>(y) * texture.Width() + src.x) * 4 + 3;
            for (int x = 0; x < src.w; ++x)
                if (p[static_cast<size_t>(x) * 4] != 255) {
                    opaque = false;
                    break;
                }
        }
        gpu.opaque = std::pair{key, opaque};
    }
    // A resized copy of an opaque region is opaque too: its weights sum to one.
    return gpu.opaque->second;
}

void FillRect(const DrawTarget& target, Rect dst, Color color) {
    if (target.record) {
        target.record->AddFill(dst, color);
        return;
    }
    float top = target.height - (dst.y + dst.height);
    if (target.frame) {
        int x0 = static_cast<int>(std::lround(dst.x)), y0 = static_cast<int>(std::lround(top));
        target.frame->Fill({x0, y0, static_cast<int>(std::lround(dst.x + dst.width)) - x0,
                            static_cast<int>(std::lround(top + dst.height)) - y0},
                           ToTint(color));
        return;
    }
    SDL_SetRenderDrawBlendMode(target.renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(target.renderer, Byte(color.r), Byte(color.g), Byte(color.b), Byte(color.a));
    SDL_FRect r{dst.x, top, dst.width, dst.height};
    SDL_RenderFillRectF(target.renderer, &r);
}

}  // namespace platform
