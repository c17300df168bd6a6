#pragma once
#include <string>

namespace platform {

// Command line of the app:
//   gomoku [--headless] [--realtime] [--frames N] [--frame-time S] [--script FILE] [--screenshot PATH]
//          [--scene NAME] [--data-dir DIR] [--size WxH] [--gallery] [--seed N] [--frame-stats]
//          [--open FILE]
struct AppOptions {
    bool headless = false;
    int frames = -1;                 // headless: frames to run (-1: until quit or script end)
    double frameTime = 1.0 / 60.0;   // headless: fixed seconds per frame (at most 1/3)
    bool realtime = false;           // headless: pace frames by the wall clock (runs that talk to a server)
    std::string script;              // scripted driver file
    std::string screenshot;          // write the last frame to this PNG (after --frames N)
    std::string firstScene;          // scene to load first (default: the app's first scene)
    std::string dataDir;             // overrides the persistent data folder
    int width = 750, height = 1334;  // window / headless surface size in pixels
    bool gallery = false;
    bool frameStats = false;  // window: log frames run, drawn and slept each second
    unsigned seed = 0;        // 0: random
    std::string openFile;     // a match record to open in the review at start (the game reads it)
    bool help = false;
    std::string error;  // set when the command line could not be read

    static AppOptions Parse(int argc, char** argv);
    static std::string Usage();
};

}  // namespace platform
