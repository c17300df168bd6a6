#pragma once
// A backend owns the OS side of the frame loop: events, clock, drawing. Two exist:
// SDL2 (a window) and headless (no window, fixed frame time, software rendering on demand).
#include <memory>
#include <string>

#include "platform/app/AppOptions.h"

namespace platform {

class Backend {
public:
    virtual ~Backend() = default;
    virtual bool Open(const AppOptions& options, std::string& error) = 0;
    // Feeds this frame's input (Input::Feed*); returns false when the user closed the window.
    virtual bool PumpEvents() = 0;
    // Seconds since the previous frame: the real clock in a window, the fixed step headless.
    virtual double FrameSeconds() = 0;
    // Draws the loaded scenes and presents them (headless: only when a picture is needed).
    // A window skips both when the frame's picture equals the one it shows.
    virtual void Render() = 0;
    // Frames in a row that showed nothing new, so were neither drawn nor presented (headless:
    // always 0, since it never waits).
    virtual int UnchangedFrames() const { return 0; }
    // Sleeps until input arrives, WakeUp::Notify is called, or `seconds` have passed since
    // this frame's clock reading; false when it did not sleep (the time had passed). The next
    // FrameSeconds counts the whole sleep.
    virtual bool WaitForEvents(double seconds) { return (void)seconds, false; }
    virtual bool SaveScreenshot(const std::string& pngPath, std::string& error) = 0;
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;
    // Gives the screen another size (the script's `resize`; a window asks the window system,
    // which answers with a size change). False, with error set, when it cannot.
    virtual bool Resize(int widthPixels, int heightPixels, std::string& error) {
        (void)widthPixels, (void)heightPixels;
        error = "this screen cannot be resized";
        return false;
    }
    // False headless: nothing is shown, links are only recorded.
    virtual bool HasWindow() const { return true; }
    // The system clipboard; false when the backend has none (headless keeps the text in
    // memory through Clipboard alone).
    virtual bool SetClipboardText(const std::string& text) { return false; }
    virtual void Close() = 0;
};

std::unique_ptr<Backend> CreateSdlBackend();
std::unique_ptr<Backend> CreateHeadlessBackend();

}  // namespace platform
