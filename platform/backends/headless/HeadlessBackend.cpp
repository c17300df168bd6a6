// The headless backend: no window, no sound device, a fixed frame time, and a software
// renderer that draws only when a screenshot is asked for.
#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/app/Backend.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screenshot.h"

namespace platform {
namespace {

class HeadlessBackend : public Backend {
public:
    bool Open(const AppOptions& options, std::string& error) override {
        // Nothing may open a real device: sound plays into the dummy driver (a test may ask
        // for another, such as "disk"), and video, should anything start it, into nothing.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        width = options.width;
        height = options.height;
        frameSeconds = options.frameTime;
        realtime = options.realtime;
        return true;
    }

    bool PumpEvents() override { return true; }
    double FrameSeconds() override {
        if (realtime) WaitForFrameDeadline();
        return frameSeconds;
    }
    void Render() override {}

    bool SaveScreenshot(const std::string& pngPath, std::string& error) override {
        if (!EnsureRenderer(error)) return false;
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        RenderSystem::DrawFrame(renderer, width, height);
        SDL_RenderFlush(renderer);
        return Screenshot::SavePng(renderer, width, height, pngPath, error);
    }

    // The next screenshot draws on a surface of the new size.
    bool Resize(int widthPixels, int heightPixels, std::string&) override {
        if (widthPixels == width && heightPixels == height) return true;
        Close();
        width = widthPixels;
        height = heightPixels;
        return true;
    }

    int ScreenWidth() const override { return width; }
    int ScreenHeight() const override { return height; }
    bool HasWindow() const override { return false; }

    void Close() override {
        if (renderer) {
            RenderSystem::ReleaseRendererResources();
            SDL_DestroyRenderer(renderer);
        }
        if (surface) SDL_FreeSurface(surface);
        renderer = nullptr;
        surface = nullptr;
    }

    ~HeadlessBackend() override { Close(); }

private:
    // RGB888, not ARGB: the software renderer leaves stray alpha in an ARGB surface.
    bool EnsureRenderer(std::string& error) {
        if (renderer) return true;
        surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
        if (surface) renderer = SDL_CreateSoftwareRenderer(surface);
        if (!renderer) {
            error = std::string("software renderer unavailable: ") + SDL_GetError();
            Close();
            return false;
        }
        return true;
    }

    // Frames keep their fixed length; each waits for its slot on the wall clock. A frame that
    // ran late moves the schedule instead of being followed by a burst of catch-up frames.
    void WaitForFrameDeadline() {
        using Clock = std::chrono::steady_clock;
        auto period =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frameSeconds));
        auto now = Clock::now();
        if (nextFrame == Clock::time_point{} || now > nextFrame + 4 * period) nextFrame = now;
        std::this_thread::sleep_until(nextFrame);
        nextFrame += period;
    }

    int width = 750, height = 1334;
    double frameSeconds = 1.0 / 60.0;
    bool realtime = false;
    std::chrono::steady_clock::time_point nextFrame{};
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
};

}  // namespace

std::unique_ptr<Backend> CreateHeadlessBackend() {
    return std::make_unique<HeadlessBackend>();
}

}  // namespace platform
