#pragma once
// How the review shows a move's mark: its colour (the curve's dots, the caption) and the key
// of its word in the language files.
#include "platform/core/Math.h"
#include "records/MatchRecord.h"

namespace move_mark_style {

inline platform::Color Colour(records::MoveMark mark) {
    using records::MoveMark;
    switch (mark) {
        case MoveMark::Best:
            return platform::Color::FromBytes(72, 196, 120);
        case MoveMark::Good:
            return platform::Color::FromBytes(150, 200, 96);
        case MoveMark::Inaccuracy:
            return platform::Color::FromBytes(238, 200, 64);
        case MoveMark::Mistake:
            return platform::Color::FromBytes(242, 140, 52);
        case MoveMark::Blunder:
            return platform::Color::FromBytes(232, 72, 60);
        case MoveMark::None:
            break;
    }
    return platform::Color::FromBytes(190, 190, 190);
}

inline const char* Key(records::MoveMark mark) {
    using records::MoveMark;
    switch (mark) {
        case MoveMark::Best:
            return "analysis_mark_best";
        case MoveMark::Good:
            return "analysis_mark_good";
        case MoveMark::Inaccuracy:
            return "analysis_mark_inaccuracy";
        case MoveMark::Mistake:
            return "analysis_mark_mistake";
        case MoveMark::Blunder:
            return "analysis_mark_blunder";
        case MoveMark::None:
            break;
    }
    return "";
}

// The word scripts and logs use ("Best", "Blunder", "None").
inline const char* Name(records::MoveMark mark) {
    using records::MoveMark;
    switch (mark) {
        case MoveMark::Best:
            return "Best";
        case MoveMark::Good:
            return "Good";
        case MoveMark::Inaccuracy:
            return "Inaccuracy";
        case MoveMark::Mistake:
            return "Mistake";
        case MoveMark::Blunder:
            return "Blunder";
        case MoveMark::None:
            break;
    }
    return "None";
}

}  // namespace move_mark_style
