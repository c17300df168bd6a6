#include "platform/render/internal/Draw.h"

#include <SDL.h>

#include <cmath>
#include <list>
#include <set>

#include "platform/render/RenderSystem.h"
#include "platform/render/internal/Resample.h"
#include "platform/render/internal/TextureBackend.h"

namespace platform {

namespace {

// A texture can be drawn at a few sizes at once (a stone on the board and in the HUD);
// older sizes are dropped first.
constexpr size_t MAX_SIZED_COPIES = 6;

struct SizedCopy {
    PixelRect src;
    int w = 0, h = 0;
    SDL_Texture* texture = nullptr;
};

struct GpuTexture {
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* full = nullptr;
    std::uint64_t version = 0;
    std::list<SizedCopy> copies;  // most recently used first
};

std::set<Texture2D*>& Uploaded() {
    static std::set<Texture2D*> uploaded;
    return uploaded;
}

SDL_Texture* Upload(SDL_Renderer* renderer, const std::uint8_t* rgba, int w, int h, int pitch) {
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) return nullptr;
    std::vector<std::uint8_t> argb(static_cast<size_t>(w) * h * 4);
    SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, rgba, pitch, SDL_PIXELFORMAT_ARGB8888, argb.data(), w * 4);
    SDL_UpdateTexture(t, nullptr, argb.data(), w * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

void DestroyCopies(GpuTexture& gpu) {
    for (auto& c : gpu.copies) SDL_DestroyTexture(c.texture);
    gpu.copies.clear();
}

GpuTexture* Prepare(SDL_Renderer* renderer, Texture2D& texture) {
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
    return gpu;
}

SDL_Texture* Full(SDL_Renderer* renderer, Texture2D& texture, GpuTexture& gpu) {
    if (!gpu.full && texture.Width() > 0 && texture.Height() > 0) {
        gpu.full = Upload(renderer, texture.Pixels().data(), texture.Width(), texture.Height(), texture.Width() * 4);
        SDL_SetTextureScaleMode(gpu.full, SDL_ScaleModeLinear);
    }
    return gpu.full;
}

SDL_Texture* Sized(SDL_Renderer* renderer, Texture2D& texture, GpuTexture& gpu, PixelRect src, int w, int h) {
    for (auto it = gpu.copies.begin(); it != gpu.copies.end(); ++it)
        if (it->w == w && it->h == h && it->src.x == src.x && it->src.y == src.y && it->src.w == src.w &&
            it->src.h == src.h) {
            gpu.copies.splice(gpu.copies.begin(), gpu.copies, it);
            return it->texture;
        }
    std::vector<std::uint8_t> pixels =
        ResampleRgba(texture.Pixels().data(), texture.Width(), src.x, src.y, src.w, src.h, w, h);
    SDL_Texture* t = Upload(renderer, pixels.data(), w, h, w * 4);
    if (!t) return nullptr;
    gpu.copies.push_front({src, w, h, t});
    if (gpu.copies.size() > MAX_SIZED_COPIES) {
        SDL_DestroyTexture(gpu.copies.back().texture);
        gpu.copies.pop_back();
    }
    return t;
}

Uint8 Byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

}  // namespace

namespace render_detail {
void ReleaseTextureBackend(Texture2D& texture) {
    auto* gpu = static_cast<GpuTexture*>(texture.backendData);
    if (!gpu) return;
    DestroyCopies(*gpu);
    if (gpu->full) SDL_DestroyTexture(gpu->full);
    delete gpu;
    texture.backendData = nullptr;
    Uploaded().erase(&texture);
}
}  // namespace render_detail

void RenderSystem::ReleaseRendererResources() {
    for (Texture2D* t : std::set<Texture2D*>(Uploaded())) render_detail::ReleaseTextureBackend(*t);
}


void DrawTexture(const DrawTarget& target, Texture2D& texture, PixelRect src, Rect dst, Color tint,
                 float rotationDegrees, Vector2 pivot, bool flipX, bool flipY) {
    if (tint.a <= 0 || dst.width <= 0 || dst.height <= 0 || src.w <= 0 || src.h <= 0) return;
    GpuTexture* gpu = Prepare(target.renderer, texture);
    // SDL's y axis points down.
    float top = target.height - (dst.y + dst.height);
    int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    SDL_Texture* t = nullptr;
    SDL_Rect srcRect{src.x, src.y, src.w, src.h};
    const SDL_Rect* srcPtr = &srcRect;
    if (target.software && rotationDegrees == 0) {
        // Snap to whole pixels and draw a copy made at exactly that size.
        int x0 = static_cast<int>(std::lround(dst.x)), y0 = static_cast<int>(std::lround(top));
        int x1 = static_cast<int>(std::lround(dst.x + dst.width)), y1 = static_cast<int>(std::lround(top + dst.height));
        int w = x1 - x0, h = y1 - y0;
        if (w <= 0 || h <= 0) return;
        if (w == src.w && h == src.h) {
            t = Full(target.renderer, texture, *gpu);
        } else {
            t = Sized(target.renderer, texture, *gpu, src, w, h);
            srcPtr = nullptr;
        }
        if (!t) return;
        SDL_SetTextureColorMod(t, Byte(tint.r), Byte(tint.g), Byte(tint.b));
        SDL_SetTextureAlphaMod(t, Byte(tint.a));
        SDL_Rect d{x0, y0, w, h};
        if (flip)
            SDL_RenderCopyEx(target.renderer, t, srcPtr, &d, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
        else
            SDL_RenderCopy(target.renderer, t, srcPtr, &d);
        return;
    }
    t = Full(target.renderer, texture, *gpu);
    if (!t) return;
    SDL_SetTextureColorMod(t, Byte(tint.r), Byte(tint.g), Byte(tint.b));
    SDL_SetTextureAlphaMod(t, Byte(tint.a));
    SDL_FRect d{dst.x, top, dst.width, dst.height};
    SDL_FPoint centre{dst.width * pivot.x, dst.height * (1 - pivot.y)};
    SDL_RenderCopyExF(target.renderer, t, srcPtr, &d, -rotationDegrees, &centre, static_cast<SDL_RendererFlip>(flip));
}

void FillRect(const DrawTarget& target, Rect dst, Color color) {
    SDL_SetRenderDrawBlendMode(target.renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(target.renderer, Byte(color.r), Byte(color.g), Byte(color.b), Byte(color.a));
    SDL_FRect r{dst.x, target.height - (dst.y + dst.height), dst.width, dst.height};
    SDL_RenderFillRectF(target.renderer, &r);
}

}  // namespace platform
