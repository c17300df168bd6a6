#pragma once
// Clock text "MM:SS". Minutes stop at 59 from 3540 seconds on; the seconds keep counting.
#include <cstdio>
#include <string>

inline std::string FormatClock(int seconds) {
    constexpr int LAST_MINUTE = 3540;
    int minutes = seconds >= LAST_MINUTE ? 59 : seconds / 60;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", minutes, seconds % 60);
    return text;
}
