#include "platform/render/Screenshot.h"

#include <SDL.h>

#include <cstdio>
#include <memory>

#include "platform/image/ImageCodec.h"

namespace platform {

TexturePtr Screenshot::Capture(void* sdlRenderer, int widthPixels, int heightPixels) {
    if (widthPixels <= 0 || heightPixels <= 0) return nullptr;
    std::vector<std::uint8_t> pixels(static_cast<size_t>(widthPixels) * heightPixels * 4);
    SDL_Rect all{0, 0, widthPixels, heightPixels};
    if (SDL_RenderReadPixels(static_cast<SDL_Renderer*>(sdlRenderer), &all, SDL_PIXELFORMAT_RGBA32,
                             pixels.data(), widthPixels * 4) != 0)
        return nullptr;
    // The frame is opaque whatever the renderer's surface keeps in its alpha byte.
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    return std::make_shared<Texture2D>(widthPixels, heightPixels, std::move(pixels));
}

bool Screenshot::WritePng(const Texture2D& picture, const std::string& path, std::string& error) {
    std::vector<std::uint8_t> png = ImageCodec::EncodeToPNG(picture);
    if (png.empty()) {
        error = "could not encode the picture";
        return false;
    }
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file || std::fwrite(png.data(), 1, png.size(), file.get()) != png.size()) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool Screenshot::SavePng(void* sdlRenderer, int widthPixels, int heightPixels, const std::string& path,
                         std::string& error) {
    TexturePtr picture = Capture(sdlRenderer, widthPixels, heightPixels);
    if (!picture) {
        error = std::string("cannot read the frame: ") + SDL_GetError();
        return false;
    }
    return WritePng(*picture, path, error);
}

}  // namespace platform
