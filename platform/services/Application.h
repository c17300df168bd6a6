#pragma once
// App-wide facilities: data folder, built-in resources, platform, quitting, links, frame rate.
#include <optional>
#include <string>

#include "platform/core/Event.h"

namespace platform {

enum class RuntimePlatform { LinuxPlayer, WindowsPlayer, OSXPlayer, Android, IPhonePlayer, WebGLPlayer };

class Application {
public:
    // The persistent data folder: the --data-dir flag (SetPersistentDataPath), else
    // $GOMOKU_DATA_DIR, else $XDG_DATA_HOME/gomoku (default ~/.local/share/gomoku).
    // Created on first use. The debug log, the settings and the device id live here.
    static std::string PersistentDataPath();
    static void SetPersistentDataPath(const std::string& path);

    // Folder of the running executable (assets/ and libGomokuEngine.so live beside it).
    static std::string ExecutableFolder();

    static RuntimePlatform Platform();
    static bool IsMobilePlatform();

    // Ends the frame loop after the current frame; OnApplicationQuit-style cleanup follows.
    static void Quit(int exitCode = 0);
    static bool IsQuitting();
    static int ExitCode();  // the status given to Quit

    // Hands the address to the system (xdg-open in a window session; only recorded and
    // logged headless or when $GOMOKU_NO_OPEN_URL is set). Only http, https and mailto
    // addresses are opened.
    static void OpenURL(const std::string& url);
    static const std::string& LastOpenedURL();

    static inline int targetFrameRate = 60;
};

// The app's built-in resources: files under <executable folder>/assets/.
class Resources {
public:
    // Text resource by path without extension ("lang/en" → assets/lang/en.json or .txt);
    // nullopt when absent.
    static std::optional<std::string> LoadText(const std::string& path);
    // Absolute file path of an asset ("art/logo.png"), or empty when it does not exist.
    static std::string AssetPath(const std::string& relative);
    static void SetAssetRoot(const std::string& folder);  // for tests
};

class Screen {
public:
    static int Width();   // pixels
    static int Height();  // pixels
    // Raised at the input step of the frame in which the screen's size changed (a resized or
    // rotated window, the script's `resize`), after the scenes' layout rules have run.
    static inline Event<int, int> sizeChanged;
    static inline constexpr int NEVER_SLEEP = -1;
    // NEVER_SLEEP keeps the display awake; the window backend reads it every frame.
    static inline int sleepTimeout = 0;
};

class SystemInfo {
public:
    // Stable per installation: a random id created once and kept in the data folder.
    static std::string DeviceUniqueIdentifier();
    static std::string DeviceName();  // host name
};

class Random {
public:
    // Integer in [minInclusive, maxExclusive).
    static int Range(int minInclusive, int maxExclusive);
    static float Range(float minInclusive, float maxInclusive);
    static void InitState(unsigned seed);  // deterministic runs (headless tests)
};

}  // namespace platform
