#pragma once
// What a window shows. Each frame is first recorded as a list of drawing calls; it is drawn
// only when the list differs from the one drawn last, so a screen at rest costs no drawing
// and no presenting. When a few calls changed, only the region they cover is drawn again,
// on a canvas that keeps the rest of the last frame. The renderer is opaque here, as in
// RenderSystem.
#include <memory>

namespace platform {

class ScreenFrame {
public:
    ScreenFrame();
    ~ScreenFrame();
    ScreenFrame(const ScreenFrame&) = delete;
    ScreenFrame& operator=(const ScreenFrame&) = delete;

    // Records the loaded scenes' frame. True when it must be drawn: it differs from the last
    // one drawn, that one was provisional (a picture whose size had not settled), or the
    // window lost its picture since.
    bool Record(int widthPixels, int heightPixels);
    // Draws the frame just recorded onto the renderer; it becomes the last one drawn. The
    // renderer must be the one every earlier frame was drawn on.
    void Draw(void* sdlRenderer);
    // The window's picture is gone (exposed, resized, device reset) or something else drew on
    // the renderer (a screenshot): draw the next frame whole.
    void Invalidate();

private:
    struct Lists;
    std::unique_ptr<Lists> lists;
};

}  // namespace platform
