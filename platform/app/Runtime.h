#pragma once
// The frame loop. Order within a frame:
//   clock → posted main-thread work → input (backend events, then the script's line)
//   → UI event routing → fixed steps due (0.02 s of game time each, FixedUpdate)
//   → Start for new components → Update → tasks → LateUpdate → pending scene load
//   → end-of-frame destruction → drawing.
// A frame longer than MAX_FRAME_SECONDS (a stall, a debugger stop) counts as that long.
// A window whose frames show nothing new sleeps after drawing until input or the next due
// wait (at most 0.25 s); the next frame counts the sleep and takes no input.
#include <functional>
#include <memory>
#include <string>

#include "platform/app/AppOptions.h"
#include "platform/app/Backend.h"

namespace platform {

class ScriptDriver;

class Runtime {
public:
    static inline constexpr double MAX_FRAME_SECONDS = 1.0 / 3.0;

    // Full app: parses the command line, opens the backend, loads options.firstScene (or
    // defaultScene), runs until quit / the frame count / the script ends. Returns the exit
    // status (non-zero after a failed script check).
    static int Main(int argc, char** argv, const std::string& defaultScene);

    // In-process use (tests): a headless loop without a window.
    static void InitializeHeadless(const AppOptions& options = {});
    static void RunFrame();
    static void RunFrames(int count);
    static void RunSeconds(double seconds);  // whole frames until that much game time passed
    static void Shutdown();                  // destroys every scene, clears the singletons

    static bool IsRunning();
    static Backend* GetBackend();
    static void SetPaused(bool paused);  // delivers OnApplicationPause to every component
    static bool IsPaused();

    // Runs the script's lines at the input step of each frame (nullptr detaches it).
    static void AttachScript(ScriptDriver* script);
    static bool ScriptFinished();  // the attached script ended, failed or quit

    // Starts the loop on an opened backend (used by Main and InitializeHeadless).
    static void Start(std::unique_ptr<Backend> backend, const AppOptions& options);
};

}  // namespace platform
