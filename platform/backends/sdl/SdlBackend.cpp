// The window backend: an SDL2 window with a hardware renderer (software when there is none,
// or when its OpenGL runs on the processor),
// mouse and finger input, text input for the focused field, and the frame clock. A frame
// whose picture equals the one shown is neither drawn nor presented; the loop may then sleep
// in WaitForEvents until input, a due timer or a WakeUp from another thread.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "platform/app/Backend.h"
#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/core/WakeUp.h"
#include "platform/input/Input.h"
#include "platform/input/PinchEmulator.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/ScreenFrame.h"
#include "platform/render/Screenshot.h"
#include "platform/services/Application.h"
#include "platform/ui/InputField.h"

namespace platform {

namespace {

// Share of the desktop's usable height the first window may take.
constexpr float DESKTOP_SHARE = 0.9f;
// Longest frame the clock reports (after a stall, a drag of the window, a debugger stop).
constexpr double MAX_FRAME_SECONDS = 0.25;
// Shorter waits are left to the frame pacing.
constexpr double MIN_SLEEP_SECONDS = 0.002;

// The event that ends a wait early; one at most is queued at a time, however many threads
// hand work over.
std::atomic<Uint32> wakeEventType{0};
std::atomic<bool> wakeQueued{false};

void PushWakeEvent() {
    Uint32 type = wakeEventType.load();
    if (type == 0 || wakeQueued.exchange(true)) return;
    SDL_Event e{};
    e.type = type;
    if (SDL_PushEvent(&e) != 1) wakeQueued = false;
}

// The OpenGL renderer's device when it is a rasteriser on the processor, else "".
std::string EmulatedGpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return "";
    constexpr unsigned GL_RENDERER_NAME = 0x1F01;  // GL_RENDERER
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(GL_RENDERER_NAME) : nullptr;
    if (!name) return "";
    std::string device(reinterpret_cast<const char*>(name)), lower = device;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* cpu : {"llvmpipe", "softpipe", "software rasterizer", "swrast"})
        if (lower.find(cpu) != std::string::npos) return device;
    return "";
}

class SdlBackend : public Backend {
public:
    bool Open(const AppOptions& options, std::string& error) override {
        // Mouse and fingers are read separately; neither may be synthesised from the other,
        // or one tap arrives twice.
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            error = std::string("SDL video: ") + SDL_GetError();
            return false;
        }
        int w = options.width, h = options.height;
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) {
            float fit = std::min({1.0f, DESKTOP_SHARE * usable.h / h, DESKTOP_SHARE * usable.w / w});
            w = std::max(1, static_cast<int>(w * fit));
            h = std::max(1, static_cast<int>(h * fit));
        }
        window = SDL_CreateWindow("Gomoku", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window) {
            error = std::string("SDL window: ") + SDL_GetError();
            return false;
        }
        // SDL's software renderer presents through the window's framebuffer; one made of an
        // OpenGL texture redraws and sends the whole window on each present, however little
        // changed. A plain framebuffer (shared memory on X11) costs a fraction of that. An
        // explicit SDL_FRAMEBUFFER_ACCELERATION still wins.
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!renderer) {
            Debug::LogWarning(std::string("no hardware renderer, drawing in software: ") + SDL_GetError());
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        } else if (std::string gpu = EmulatedGpu(renderer);
                   !gpu.empty() && !SDL_GetHint(SDL_HINT_RENDER_DRIVER)) {
            // A GPU emulated on the processor (Mesa's llvmpipe, as under Xvfb) costs a core or
            // more to composite and present each frame, however little changed. The game's
            // own compositor redraws only what changed and presents through the framebuffer.
            Debug::Log("renderer: " + gpu + " runs on the processor; drawing in software");
            SDL_DestroyRenderer(renderer);
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        }
        if (!renderer) {
            error = std::string("SDL renderer: ") + SDL_GetError();
            return false;
        }
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer, &info);
        // SDL's software renderer reports vsync, but its present does not wait for the screen.
        vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 && (info.flags & SDL_RENDERER_SOFTWARE) == 0;
        Debug::Log(std::string("renderer: ") + info.name + (vsync ? " (vsync)" : ""));
        SDL_StopTextInput();  // on only while a field is focused
        UpdateGameArea();
        Uint32 type = SDL_RegisterEvents(1);
        if (type != static_cast<Uint32>(-1)) {
            wakeEventType = type;
            wakeQueued = false;
            WakeUp::SetHandler(PushWakeEvent);
        }
        lastCounter = SDL_GetPerformanceCounter();
        stats.enabled = options.frameStats;
        stats.since = lastCounter;
        return true;
    }

    // The loop has called Input::BeginFrame already.
    bool PumpEvents() override {
        pinch.Step();
        bool open = true;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    open = false;
                    break;
                case SDL_WINDOWEVENT:
                    OnWindowEvent(e.window);
                    break;
                case SDL_MOUSEMOTION:
                    if (e.motion.which != SDL_TOUCH_MOUSEID)
                        Input::FeedMouse(FromWindow(e.motion.x, e.motion.y), mouseDown);
                    break;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP:
                    if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                        mouseDown = e.type == SDL_MOUSEBUTTONDOWN;
                        Input::FeedMouse(FromWindow(e.button.x, e.button.y), mouseDown);
                    }
                    break;
                case SDL_MOUSEWHEEL:
                    OnWheel(e.wheel);
                    break;
                case SDL_FINGERDOWN:
                case SDL_FINGERMOTION:
                case SDL_FINGERUP:
                    OnFinger(e.tfinger, e.type);
                    break;
                case SDL_KEYDOWN:
                    OnKey(e.key);
                    break;
                case SDL_TEXTINPUT:
                    if (InputField* f = InputField::Focused()) f->InsertText(e.text.text);
                    break;
                case SDL_TEXTEDITING:
                    if (InputField* f = InputField::Focused()) f->SetComposition(e.edit.text);
                    break;
                case SDL_RENDER_TARGETS_RESET:
                case SDL_RENDER_DEVICE_RESET:
                    screen.Invalidate();
                    break;
                default:
                    if (e.type == wakeEventType.load()) wakeQueued = false;
                    break;
            }
        }
        SyncTextInput();
        SyncScreenSaver();
        return open;
    }

    double FrameSeconds() override {
        // Without vsync, or after a frame that presented nothing (vsync paces presents), the
        // loop would spin: hold each frame to the target rate.
        int rate = Application::targetFrameRate > 0 ? Application::targetFrameRate : 60;
        double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
        if (!vsync || unchangedFrames > 0) {
            double elapsed = (SDL_GetPerformanceCounter() - lastCounter) / frequency;
            double wait = 1.0 / rate - elapsed;
            if (wait > 0.001) SDL_Delay(static_cast<Uint32>(wait * 1000));
        }
        Uint64 now = SDL_GetPerformanceCounter();
        double seconds = (now - lastCounter) / frequency;
        lastCounter = now;
        // A sleep the loop asked for counts in full (the loop keeps it below its own limit);
        // anything else this long is a stall.
        return std::min(seconds,
                        std::exchange(slept, false) ? Runtime::MAX_FRAME_SECONDS : MAX_FRAME_SECONDS);
    }

    void Render() override {
        CountFrame();
        if (!screen.Record(area.w, area.h)) {
            ++unchangedFrames;
            stats.run = 0;
            return;
        }
        unchangedFrames = 0;
        CountDrawn();
        SDL_RenderSetViewport(renderer, nullptr);
        SDL_SetRenderDrawColor(renderer, 20, 16, 14, 255);
        SDL_RenderClear(renderer);
        SDL_RenderSetViewport(renderer, &area);
        screen.Draw(renderer);
        SDL_RenderPresent(renderer);
    }

    int UnchangedFrames() const override { return unchangedFrames; }

    bool WaitForEvents(double seconds) override {
        if (pinch.Active()) return false;  // the emulated fingers move every frame
        double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
        double remaining = seconds - (SDL_GetPerformanceCounter() - lastCounter) / frequency;
        if (remaining < MIN_SLEEP_SECONDS) return false;  // the next frame comes as soon
        // Rounded up: waking a little late resumes a timer in the next frame, waking early
        // would cost a frame that finds nothing due.
        Uint64 start = SDL_GetPerformanceCounter();
        SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(remaining * 1000)));
        stats.sleptSeconds += (SDL_GetPerformanceCounter() - start) / frequency;
        stats.run = 0;
        slept = true;
        return true;
    }

    bool SaveScreenshot(const std::string& pngPath, std::string& error) override {
        screen.Invalidate();  // the software frame is drawn over
        SDL_RenderSetViewport(renderer, &area);
        RenderSystem::DrawFrame(renderer, area.w, area.h);
        return Screenshot::SavePng(renderer, area.w, area.h, pngPath, error);
    }

    bool SetClipboardText(const std::string& text) override {
        return SDL_SetClipboardText(text.c_str()) == 0;
    }
    int ScreenWidth() const override { return area.w; }
    int ScreenHeight() const override { return area.h; }
    // The window system answers with SDL_WINDOWEVENT_SIZE_CHANGED, which the loop then
    // passes to the scenes as a change of the screen's size.
    bool Resize(int widthPixels, int heightPixels, std::string& error) override {
        if (!window) {
            error = "no window to resize";
            return false;
        }
        if (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) SDL_RestoreWindow(window);
        SDL_SetWindowSize(window, std::max(1, static_cast<int>(widthPixels / pixelsPerPoint)),
                          std::max(1, static_cast<int>(heightPixels / pixelsPerPoint)));
        return true;
    }

    void Close() override {
        WakeUp::SetHandler(nullptr);
        wakeEventType = 0;
        if (textInputOn) SDL_StopTextInput();
        RenderSystem::ReleaseRendererResources();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        renderer = nullptr;
        window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    ~SdlBackend() override {
        if (window) Close();
    }

private:
    // The drawable area in pixels (high-DPI aware). The game sees all of it: the scenes lay
    // themselves out for portrait or landscape from the screen's shape.
    void UpdateGameArea() {
        int ow = 0, oh = 0, ww = 0, wh = 0;
        SDL_GetRendererOutputSize(renderer, &ow, &oh);
        SDL_GetWindowSize(window, &ww, &wh);
        pixelsPerPoint = ww > 0 ? static_cast<float>(ow) / ww : 1.0f;
        area = {0, 0, std::max(ow, 1), std::max(oh, 1)};
    }

    // Window points (y down) to game pixels (origin at the game area's lower left).
    Vector2 FromWindow(float x, float y) const {
        float px = x * pixelsPerPoint - area.x, py = y * pixelsPerPoint - area.y;
        return {px, area.h - py};
    }

    void OnWindowEvent(const SDL_WindowEvent& w) {
        switch (w.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                UpdateGameArea();
                screen.Invalidate();
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                screen.Invalidate();  // the window system lost what was shown
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                // A press the window will never see released is cancelled, not clicked.
                if (mouseDown) {
                    mouseDown = false;
                    Input::FeedTouch(0, TouchPhase::Canceled, Input::MousePosition());
                    Input::FeedMouse(Input::MousePosition(), false);
                }
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                if (!paused) Runtime::SetPaused(paused = true);
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
                screen.Invalidate();
                if (paused) Runtime::SetPaused(paused = false);
                break;
            default:
                break;
        }
    }

    void OnWheel(const SDL_MouseWheelEvent& w) {
        if (w.which == SDL_TOUCH_MOUSEID) return;
        float dy = w.preciseY * (w.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1);
        float dx = w.preciseX * (w.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1);
        if (SDL_GetModState() & KMOD_CTRL)
            pinch.OnWheel(Input::MousePosition(), dy);
        else
            Input::FeedWheel({dx, dy});
    }

    void OnFinger(const SDL_TouchFingerEvent& f, Uint32 type) {
        if (f.touchId == SDL_MOUSE_TOUCHID) return;  // a mouse seen as a finger: already handled
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(renderer, &ow, &oh);
        Vector2 p{f.x * ow - area.x, area.h - (f.y * oh - area.y)};
        if (type == SDL_FINGERDOWN) {
            // Fingers get the lowest free id; 0 too while the mouse is not pressing.
            int id = 0;
            auto used = [&](int candidate) {
                if (candidate == 0 && mouseDown) return true;
                if (candidate >= PinchEmulator::FIRST_FINGER &&
                    candidate <= PinchEmulator::FIRST_FINGER + 1 && pinch.Active())
                    return true;
                for (auto& [sdlId, mine] : fingers)
                    if (mine == candidate) return true;
                return false;
            };
            while (used(id)) ++id;
            fingers[f.fingerId] = id;
            Input::FeedTouch(id, TouchPhase::Began, p);
            return;
        }
        auto it = fingers.find(f.fingerId);
        if (it == fingers.end()) return;
        Input::FeedTouch(it->second, type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved, p);
        if (type == SDL_FINGERUP) fingers.erase(it);
    }

    void OnKey(const SDL_KeyboardEvent& k) {
        SDL_Keycode key = k.keysym.sym == SDLK_AC_BACK ? SDLK_ESCAPE : k.keysym.sym;  // Android back = Escape
        Input::FeedKeyDown(key);
        InputField* f = InputField::Focused();
        if (!f) return;
        switch (key) {
            case SDLK_BACKSPACE:
                f->KeyBackspace();
                break;
            case SDLK_DELETE:
                f->KeyDelete();
                break;
            case SDLK_LEFT:
                f->KeyLeft();
                break;
            case SDLK_RIGHT:
                f->KeyRight();
                break;
            case SDLK_HOME:
                f->KeyHome();
                break;
            case SDLK_END:
                f->KeyEnd();
                break;
            case SDLK_RETURN:
            case SDLK_KP_ENTER:
                f->KeyEnter();
                break;
            case SDLK_v:
                if (k.keysym.mod & KMOD_CTRL)
                    if (char* clip = SDL_GetClipboardText()) {
                        f->InsertText(clip);
                        SDL_free(clip);
                    }
                break;
            default:
                break;
        }
    }

    // Text input (and the IME) runs only while a field has the focus; the IME's candidate
    // window opens under the field.
    void SyncTextInput() {
        InputField* f = InputField::Focused();
        if (f && !textInputOn) {
            SDL_StartTextInput();
            textInputOn = true;
        } else if (!f && textInputOn) {
            SDL_StopTextInput();
            textInputOn = false;
        }
        if (f)
            if (auto* rt = f->GetComponent<RectTransform>()) {
                Rect r = rt->ScreenRect();
                SDL_Rect box{static_cast<int>((r.x + area.x) / pixelsPerPoint),
                             static_cast<int>((area.h - (r.y + r.height) + area.y) / pixelsPerPoint),
                             static_cast<int>(r.width / pixelsPerPoint),
                             static_cast<int>(r.height / pixelsPerPoint)};
                SDL_SetTextInputRect(&box);
            }
    }

    // --frame-stats: one line a second of wall time.
    void CountFrame() {
        if (!stats.enabled) return;
        ++stats.frames;
        Uint64 now = SDL_GetPerformanceCounter();
        double seconds = (now - stats.since) / static_cast<double>(SDL_GetPerformanceFrequency());
        if (seconds < 1) return;
        char line[200];
        std::snprintf(line, sizeof line,
                      "frame stats: %.2f s, %d frames run, %d drawn, %.0f ms asleep, longest run of drawn "
                      "frames %d at %.0f fps",
                      seconds, stats.frames, stats.drawn, stats.sleptSeconds * 1000, stats.longestRun,
                      stats.longestRunFps);
        Debug::Log(line);
        FrameStats next{true, now};
        if (stats.run > 0) next.run = 1, next.runStart = stats.runLast, next.runLast = stats.runLast;
        stats = next;
    }

    // Frames drawn one after another with no sleep or unchanged frame between them: an
    // animation, whose rate they give.
    void CountDrawn() {
        ++stats.drawn;
        if (!stats.enabled) return;
        Uint64 now = SDL_GetPerformanceCounter();
        if (stats.run++ == 0) stats.runStart = now;
        stats.runLast = now;
        if (stats.run >= stats.longestRun && stats.run > 1) {
            stats.longestRun = stats.run;
            stats.longestRunFps = (stats.run - 1) / ((now - stats.runStart) /
                                                     static_cast<double>(SDL_GetPerformanceFrequency()));
        }
    }

    void SyncScreenSaver() {
        bool keepAwake = Screen::sleepTimeout == Screen::NEVER_SLEEP;
        if (keepAwake == screenSaverOff) return;
        screenSaverOff = keepAwake;
        keepAwake ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver();
    }

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Rect area{0, 0, 750, 1334};
    float pixelsPerPoint = 1;
    bool vsync = false;
    bool mouseDown = false;
    bool paused = false;
    bool textInputOn = false;
    bool screenSaverOff = false;
    Uint64 lastCounter = 0;
    ScreenFrame screen;
    int unchangedFrames = 0;
    bool slept = false;  // WaitForEvents slept since the last FrameSeconds
    struct FrameStats {
        bool enabled = false;
        Uint64 since = 0;
        int frames = 0, drawn = 0;
        double sleptSeconds = 0;
        int run = 0, longestRun = 0;  // drawn frames in a row
        Uint64 runStart = 0, runLast = 0;
        double longestRunFps = 0;
    } stats;
    std::map<SDL_FingerID, int> fingers;
    PinchEmulator pinch;
};

}  // namespace

std::unique_ptr<Backend> CreateSdlBackend() {
    return std::make_unique<SdlBackend>();
}

}  // namespace platform
