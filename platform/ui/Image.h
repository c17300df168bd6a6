#pragma once
#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"

namespace platform {

// A sprite stretched over its rectangle (simple), 9-sliced by the sprite's borders (sliced),
// or fitted keeping its aspect ratio (preserveAspect).
class Image : public Graphic {
public:
    enum class Type { Simple, Sliced };
    SpritePtr sprite;
    Type type = Type::Simple;
    bool preserveAspect = false;
};

// A texture drawn over its rectangle (avatars, flags).
class RawImage : public Graphic {
public:
    TexturePtr texture;
};

}  // namespace platform
