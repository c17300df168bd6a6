#include "platform/text/TextRuns.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <list>
#include <unordered_map>

#include "platform/render/internal/Resample.h"
#include "platform/render/internal/SdlSurfaces.h"
#include "platform/text/internal/FontLibrary.h"

namespace platform {

namespace {

constexpr size_t BUDGET_BYTES = 24u << 20;

struct Key {
    FontFace face;
    bool bold;
    int pixelSize;
    int drawnHeight;
    std::string text;
    bool operator==(const Key&) const = default;
};

struct KeyHash {
    size_t operator()(const Key& k) const {
        size_t h = std::hash<std::string>()(k.text);
        return h ^ (static_cast<size_t>(k.face) * 0x9E3779B97F4A7C15ull) ^
               (static_cast<size_t>(k.pixelSize) << 20) ^ (static_cast<size_t>(k.drawnHeight) << 36) ^
               (k.bold ? 0x5bd1e995 : 0);
    }
};

struct Cache {
    std::list<std::pair<Key, TexturePtr>> order;  // most recent first
    std::unordered_map<Key, std::list<std::pair<Key, TexturePtr>>::iterator, KeyHash> index;
    size_t bytes = 0;
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

TexturePtr Render(FontFace face, bool bold, int pixelSize, const std::string& text, int drawnHeight) {
    TTF_Font* font = FontLibrary::Get(face, bold, pixelSize);
    if (!font || text.empty()) return nullptr;
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surface) return nullptr;
    TexturePtr texture = SurfaceToTexture(surface);
    SDL_FreeSurface(surface);
    if (texture && face == FontFace::Emoji && drawnHeight > 0 && texture->Height() != drawnHeight) {
        // The colour strike has one size: shrink it to the line once, here.
        int w = std::max(1, texture->Width() * drawnHeight / texture->Height());
        auto pixels = ResampleRgba(texture->Pixels().data(), texture->Width(), 0, 0, texture->Width(),
                                   texture->Height(), w, drawnHeight);
        texture = std::make_shared<Texture2D>(w, drawnHeight, std::move(pixels));
    }
    return texture;
}

}  // namespace

TexturePtr TextRuns::Get(FontFace face, bool bold, int pixelSize, const std::string& text, int drawnHeight) {
    Cache& c = TheCache();
    Key key{face, bold, pixelSize, face == FontFace::Emoji ? drawnHeight : 0, text};
    if (auto it = c.index.find(key); it != c.index.end()) {
        c.order.splice(c.order.begin(), c.order, it->second);
        return it->second->second;
    }
    TexturePtr texture = Render(face, bold, pixelSize, text, drawnHeight);
    if (!texture) return nullptr;
    c.order.emplace_front(key, texture);
    c.index[key] = c.order.begin();
    c.bytes += texture->Pixels().size();
    while (c.bytes > BUDGET_BYTES && c.order.size() > 1) {
        auto& last = c.order.back();
        c.bytes -= last.second->Pixels().size();
        c.index.erase(last.first);
        c.order.pop_back();
    }
    return texture;
}

size_t TextRuns::CachedBytes() {
    return TheCache().bytes;
}

void TextRuns::Clear() {
    TheCache() = Cache{};
}

}  // namespace platform
