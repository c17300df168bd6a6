#include "platform/image/ImageCodec.h"

#include <SDL.h>
#include <SDL_image.h>
#include <stb_image_write.h>

#include "platform/render/internal/SdlSurfaces.h"

namespace platform {

namespace {

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

TexturePtr ImageCodec::Decode(const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return nullptr;
    SDL_Surface* surface = IMG_Load_RW(rw, 1);
    if (!surface) return nullptr;
    TexturePtr texture = SurfaceToTexture(surface);
    SDL_FreeSurface(surface);
    return texture;
}

std::vector<std::uint8_t> ImageCodec::EncodeToJPG(const Texture2D& texture, int quality) {
    std::vector<std::uint8_t> out;
    if (texture.Width() <= 0 || texture.Height() <= 0) return out;
    // JPEG has no alpha: drop it rather than let the encoder guess.
    std::vector<std::uint8_t> rgb(static_cast<size_t>(texture.Width()) * texture.Height() * 3);
    const auto& px = texture.Pixels();
    for (size_t i = 0, j = 0; i < px.size(); i += 4, j += 3) {
        rgb[j] = px[i];
        rgb[j + 1] = px[i + 1];
        rgb[j + 2] = px[i + 2];
    }
    stbi_write_jpg_to_func(AppendBytes, &out, texture.Width(), texture.Height(), 3, rgb.data(),
                           std::clamp(quality, 1, 100));
    return out;
}

std::vector<std::uint8_t> ImageCodec::EncodeToPNG(const Texture2D& texture) {
    std::vector<std::uint8_t> out;
    if (texture.Width() <= 0 || texture.Height() <= 0) return out;
    stbi_write_png_to_func(AppendBytes, &out, texture.Width(), texture.Height(), 4, texture.Pixels().data(),
                           texture.Width() * 4);
    return out;
}

}  // namespace platform
