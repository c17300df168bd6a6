#include "platform/app/AppOptions.h"

#include <charconv>
#include <cstdlib>

namespace platform {
namespace {

constexpr int MIN_SIZE = 16, MAX_SIZE = 8192;
// The loop counts no frame as longer than a third of a second (Runtime::MAX_FRAME_SECONDS).
constexpr double MAX_FRAME_TIME = 1.0 / 3.0;

bool ParseInt(const std::string& s, long long& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

bool ParseDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size();
}

}  // namespace

AppOptions AppOptions::Parse(int argc, char** argv) {
    AppOptions o;
    auto fail = [&o](std::string message) {
        if (o.error.empty()) o.error = std::move(message);
    };
    for (int i = 1; i < argc && o.error.empty(); ++i) {
        std::string arg = argv[i];
        // Flags with a value take it from the next word or after '='.
        std::string value;
        bool hasInline = false;
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasInline = true;
        }
        auto next = [&](const char* what) -> bool {
            if (hasInline) return true;
            if (i + 1 >= argc) {
                fail(arg + " needs " + what);
                return false;
            }
            value = argv[++i];
            return true;
        };
        long long n = 0;
        double d = 0;
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--realtime") {
            o.realtime = true;
        } else if (arg == "--gallery") {
            o.gallery = true;
        } else if (arg == "--frame-stats") {
            o.frameStats = true;
        } else if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--frames") {
            if (next("a frame count") && (!ParseInt(value, n) || n < 0 || n > 1'000'000'000))
                fail("--frames needs a whole number of frames, got '" + value + "'");
            o.frames = static_cast<int>(n);
        } else if (arg == "--frame-time") {
            if (next("seconds") && (!ParseDouble(value, d) || !(d > 0) || d > MAX_FRAME_TIME))
                fail("--frame-time needs seconds above 0 and at most 1/3, got '" + value + "'");
            o.frameTime = d;
        } else if (arg == "--script") {
            if (next("a file")) o.script = value;
        } else if (arg == "--screenshot") {
            if (next("a PNG path")) o.screenshot = value;
        } else if (arg == "--scene") {
            if (next("a scene name")) o.firstScene = value;
        } else if (arg == "--data-dir") {
            // An empty folder would mean "no override": the run would quietly use the
            // player's own data folder instead of the one asked for.
            if (next("a folder") && value.empty()) fail("--data-dir needs a folder, got an empty name");
            o.dataDir = value;
        } else if (arg == "--open") {
            if (next("a record file") && value.empty()) fail("--open needs a record file, got an empty name");
            o.openFile = value;
        } else if (arg == "--size") {
            if (!next("WIDTHxHEIGHT")) continue;
            auto x = value.find('x');
            long long w = 0, h = 0;
            if (x == std::string::npos || !ParseInt(value.substr(0, x), w) ||
                !ParseInt(value.substr(x + 1), h) || w < MIN_SIZE || h < MIN_SIZE || w > MAX_SIZE ||
                h > MAX_SIZE)
                fail("--size needs WIDTHxHEIGHT in pixels (16 to 8192), got '" + value + "'");
            o.width = static_cast<int>(w);
            o.height = static_cast<int>(h);
        } else if (arg == "--seed") {
            if (next("a number") && (!ParseInt(value, n) || n < 0 || n > 0xFFFFFFFFLL))
                fail("--seed needs a non-negative whole number, got '" + value + "'");
            o.seed = static_cast<unsigned>(n);
        } else {
            fail("unknown option '" + arg + "'");
        }
    }
    return o;
}

std::string AppOptions::Usage() {
    return "usage: gomoku [options]\n"
           "  --headless          run without a window or sound device\n"
           "  --frames N          headless: stop after N frames\n"
           "  --frame-time S      headless: seconds per frame, up to 1/3 (default 1/60)\n"
           "  --realtime          headless: pace frames by the wall clock, so game time follows\n"
           "                      real time (for runs that talk to a server)\n"
           "  --script FILE       run the scripted driver on FILE (implies nothing else)\n"
           "  --screenshot PATH   write the last frame to a PNG file\n"
           "  --scene NAME        open this scene first\n"
           "  --data-dir DIR      keep settings, logs and caches in DIR\n"
           "  --size WxH          window or headless surface size in pixels (default 750x1334)\n"
           "  --gallery           open the gallery of UI controls and art\n"
           "  --seed N            seed the random source (deterministic runs)\n"
           "  --frame-stats       window: log each second the frames run and drawn and the time\n"
           "                      slept (measuring the cost of the screen at rest)\n"
           "  --open FILE         open a match record (.psq, .sgf or a move text) in the review\n"
           "  --help              show this text\n";
}

}  // namespace platform
