#pragma once
// The scripted driver: runs a line-based script against the real scenes, headless.
//   # comment
//   wait 1.5            seconds of game time        waitframes 10
//   press PATH          click the Button/Toggle at PATH (e.g. HUD/BottomBar/UndoButton)
//   touch X Y           tap a screen point (pixels, origin lower left)
//   drag X1 Y1 X2 Y2 [FRAMES]
//   type TEXT           into the focused input field (rest of the line, UTF-8)
//   key NAME            enter, backspace, delete, left, right, home, end (focused field), escape
//   check PATH PROPERTY OP VALUE      OP is == != < > <= >= contains
//   waitfor PATH PROPERTY OP VALUE    like check, retried each frame for up to 30 s of game time
//   dump [FILE]         scene tree as JSON (stdout when no file)
//   screenshot PATH     PNG of the current frame
//   load SCENE          load a scene (at the end of the frame)
//   resize WxH          give the screen another size (a window resized or turned); the
//                       scenes lay themselves out again in the same frame
//   log TEXT            write a line to the debug log
//   quit [STATUS]
// Words may be quoted ("Singleton of X"). Numbers compare numerically (to 1e-4), other
// values as text; VALUE is the rest of the line. Each command that acts (input, press,
// registered commands) takes one frame; checks take none.
// A failed check or a bad line stops the run with a message naming the line number, and
// the app exits non-zero. Subsystems add commands and properties of their own; register
// them from the .cpp of the class they drive (a static registrar in a file that nothing
// else references is dropped by the static link).
// Built-in properties: exists, active, activeSelf, name, path, childCount, position.x,
// position.y, localPosition.x, localPosition.y, scale.x.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class GameObject;

class ScriptDriver {
public:
    // A command gets its arguments (split on blanks, quotes removed; rest is the raw text
    // after the command name) and returns an empty string on success or an error message.
    struct Args {
        std::vector<std::string> words;  // words after the command name
        std::string rest;                // everything after the command name, trimmed
    };
    using Command = std::function<std::string(const Args& args)>;
    static void RegisterCommand(const std::string& name, Command command);

    // A property reads a value of an object as text for `check` (nullopt: not applicable).
    using Property = std::function<std::optional<std::string>(GameObject& object)>;
    static void RegisterProperty(const std::string& name, Property property);
    static std::optional<std::string> ReadProperty(GameObject& object, const std::string& name);

    // Loads the script; returns false and sets error on a missing file.
    bool Load(const std::string& path, std::string& error);
    bool LoadText(const std::string& text);
    // Called once per frame by the loop; returns false when the script has ended.
    bool Tick();
    // Game time (microseconds) until which the script only waits (`wait`), or -1 when it
    // may act in the next frame: a loop may sleep until then.
    long long IdleUntilMicros() const;
    bool Failed() const { return failed; }
    const std::string& FailureMessage() const { return failure; }

private:
    enum class Outcome { Next, Yield, Fail };
    // A touch the driver feeds at the start of a coming frame (taps and drags span frames).
    struct TouchStep {
        int phase;  // TouchPhase
        float x, y;
    };
    Outcome Execute(const std::string& line, std::string& error);
    Outcome Check(const Args& args, bool waiting, std::string& error);
    Outcome Fail(const std::string& message);

    std::vector<std::string> lines;
    size_t next = 0;
    bool failed = false;
    std::string failure;
    long long waitUntilMicros = -1;
    long long waitUntilFrame = -1;
    std::vector<TouchStep> touchSteps;  // front first
    size_t touchStep = 0;
    std::string waitForLine;  // a `waitfor` being retried each frame
    long long waitForDeadlineMicros = 0;
};

}  // namespace platform
