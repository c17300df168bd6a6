#include "platform/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <cassert>
#include <cstring>
#include <map>
#include <set>

#include "platform/core/Log.h"
#include "platform/render/internal/SdlSurfaces.h"
#include "platform/render/internal/TextureBackend.h"
#include "platform/services/Application.h"

namespace platform {

namespace {
std::uint64_t NextVersion() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}
}  // namespace

Texture2D::Texture2D(int width, int height)
    : width(width), height(height), rgba(static_cast<size_t>(width) * height * 4, 0), version(NextVersion()) {
    assert(width >= 0 && height >= 0 && "texture size must not be negative");
}

Texture2D::Texture2D(int width, int height, std::vector<std::uint8_t> pixels)
    : width(width), height(height), rgba(std::move(pixels)), version(NextVersion()) {
    assert(rgba.size() == static_cast<size_t>(width) * height * 4 && "pixels must be width*height RGBA8");
}

Texture2D::~Texture2D() {
    render_detail::ReleaseTextureBackend(*this);
}

void Texture2D::SetPixels(std::vector<std::uint8_t> pixels) {
    assert(pixels.size() == static_cast<size_t>(width) * height * 4 && "pixels must be width*height RGBA8");
    rgba = std::move(pixels);
    version = NextVersion();
}

namespace {

// Decoded assets stay shared while anything holds them; a later Load decodes again.
std::map<std::string, std::weak_ptr<Texture2D>>& LoadCache() {
    static std::map<std::string, std::weak_ptr<Texture2D>> cache;
    return cache;
}

}  // namespace

TexturePtr SurfaceToTexture(SDL_Surface* surface) {
    if (!surface) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return nullptr;
    std::vector<std::uint8_t> pixels(static_cast<size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(pixels.data() + static_cast<size_t>(y) * rgba->w * 4,
                    static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    auto texture = std::make_shared<Texture2D>(rgba->w, rgba->h, std::move(pixels));
    SDL_FreeSurface(rgba);
    return texture;
}

TexturePtr Texture2D::Load(const std::string& assetPath) {
    auto& cache = LoadCache();
    if (auto it = cache.find(assetPath); it != cache.end())
        if (auto live = it->second.lock()) return live;
    std::string file = Resources::AssetPath(assetPath);
    if (file.empty()) {
        static std::set<std::string> reported;  // once per path, however often it is asked for
        if (reported.insert(assetPath).second) Debug::LogWarning("Texture2D::Load: no asset " + assetPath);
        return nullptr;
    }
    SDL_Surface* surface = IMG_Load(file.c_str());
    if (!surface) {
        Debug::LogWarning("Texture2D::Load: cannot decode " + file + ": " + IMG_GetError());
        return nullptr;
    }
    TexturePtr texture = SurfaceToTexture(surface);
    SDL_FreeSurface(surface);
    cache[assetPath] = texture;
    return texture;
}

std::shared_ptr<Sprite> Sprite::FromTexture(TexturePtr texture, float pixelsPerUnit) {
    if (!texture) return nullptr;
    auto sprite = std::make_shared<Sprite>();
    sprite->rect = {0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
    sprite->pixelsPerUnit = pixelsPerUnit;
    sprite->texture = std::move(texture);
    return sprite;
}

std::shared_ptr<Sprite> Sprite::Load(const std::string& assetPath, float pixelsPerUnit, Vector2 pivot) {
    auto sprite = FromTexture(Texture2D::Load(assetPath), pixelsPerUnit);
    if (!sprite) return nullptr;
    sprite->pivot = pivot;
    auto slash = assetPath.find_last_of('/');
    auto dot = assetPath.find_last_of('.');
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    sprite->name =
        assetPath.substr(start, dot == std::string::npos || dot < start ? std::string::npos : dot - start);
    return sprite;
}

}  // namespace platform
