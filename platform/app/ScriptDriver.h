#pragma once
// The scripted driver: runs a line-based script against the real scenes, headless.
//   # comment
//   wait 1.5            seconds of game time        waitframes 10
//   press PATH          click the Button/Toggle at PATH (e.g. HUD/BottomBar/UndoButton)
//   touch X Y           tap a screen point (pixels, origin lower left)
//   drag X1 Y1 X2 Y2 [FRAMES]
//   type TEXT           into the focused input field (rest of the line, UTF-8)
//   check PATH PROPERTY OP VALUE      OP is == != < > <= >= contains
//   dump [FILE]         scene tree as JSON (stdout when no file)
//   screenshot PATH     PNG of the current frame
//   quit [STATUS]
// A failed check or a bad line stops the run with a message naming the line number, and
// the app exits non-zero. Subsystems add commands and properties of their own.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class GameObject;

class ScriptDriver {
public:
    // A command gets its arguments (split on blanks; the raw rest of the line is the last
    // element of rawRest) and returns an empty string on success or an error message.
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
    bool Failed() const { return failed; }
    const std::string& FailureMessage() const { return failure; }

private:
    std::vector<std::string> lines;
    size_t next = 0;
    bool failed = false;
    std::string failure;
    double waitUntilTime = -1;
    long long waitUntilFrame = -1;
};

}  // namespace platform
