#pragma once
// The text clipboard: the system's in a window, an in-memory one headless (what tests read).
#include <string>

namespace platform {

class Clipboard {
public:
    // Places text on the clipboard; false (logged) when the system refused it. The in-memory
    // copy is kept either way, so GetText shows what the game last copied.
    static bool SetText(const std::string& text);
    static std::string GetText();
};

}  // namespace platform
