#pragma once
// Pictures in memory (RGBA8). The backend uploads them to the GPU lazily when drawn.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class Texture2D {
public:
    Texture2D(int width, int height);  // transparent
    Texture2D(int width, int height, std::vector<std::uint8_t> rgba);
    ~Texture2D();

    int Width() const { return width; }
    int Height() const { return height; }
    const std::vector<std::uint8_t>& Pixels() const { return rgba; }  // row 0 is the top row
    void SetPixels(std::vector<std::uint8_t> pixels);
    // Unique among all textures ever made, and new whenever the pixels change: a texture
    // and its version name one picture, even where a freed texture's address is reused.
    std::uint64_t Version() const { return version; }

    // Loads a PNG/JPEG asset ("art/logo.png"); cached by path; nullptr when missing.
    static std::shared_ptr<Texture2D> Load(const std::string& assetPath);

    void* backendData = nullptr;  // owned by the renderer
private:
    int width, height;
    std::vector<std::uint8_t> rgba;
    std::uint64_t version;
};
using TexturePtr = std::shared_ptr<Texture2D>;

// A region of a texture, with a pivot, a pixels-per-world-unit ratio and 9-slice borders.
struct Sprite {
    TexturePtr texture;
    Rect rect;                  // in texture pixels (x, y from the lower-left)
    Vector2 pivot{0.5f, 0.5f};  // normalised within rect
    float pixelsPerUnit = 100;
    float borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;  // pixels, for sliced drawing
    std::string name;

    // A sprite covering a whole asset picture ("art/stone_white_0.png").
    static std::shared_ptr<Sprite> Load(const std::string& assetPath, float pixelsPerUnit = 100,
                                        Vector2 pivot = {0.5f, 0.5f});
    static std::shared_ptr<Sprite> FromTexture(TexturePtr texture, float pixelsPerUnit = 100);
    Vector2 WorldSize() const { return {rect.width / pixelsPerUnit, rect.height / pixelsPerUnit}; }
};
using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace platform
