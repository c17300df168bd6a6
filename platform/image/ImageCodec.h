#pragma once
// Image decoding (PNG, JPEG and whatever else SDL_image reads) and JPEG encoding.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/render/Texture.h"

namespace platform {

class ImageCodec {
public:
    static TexturePtr Decode(const std::vector<std::uint8_t>& bytes);  // nullptr when unreadable
    static std::vector<std::uint8_t> EncodeToJPG(const Texture2D& texture, int quality = 75);
    static std::vector<std::uint8_t> EncodeToPNG(const Texture2D& texture);
};

}  // namespace platform
