#pragma once

#include <cstdint>
#include <string>

namespace GomokuServer {

// How strong a computer opponent plays and how it treats questions.
struct BotLevel {
    int engineLevel = 2;         // gomoku::Engine level (engine/search/Level.cpp)
    const char* label = "Easy";  // shown in its name: "Bot · Easy"
    bool grantsUndo = true;      // the easier opponents let a player take a move back
};

// The level for a player with this record: new players meet an easy opponent,
// and the opponent grows with the player's wins and share of wins.
//   fewer than 10 games                                  Easy      (engine level 2)
//   fewer than 25 wins, or under 45 % of games won       Normal    (3)
//   fewer than 100 wins, or under 60 % won               Hard      (4)
//   otherwise                                            Very hard (6)
// `fixedLevel` 1..10 (the setting botLevel) overrides the record.
BotLevel LevelForRecord(int64_t wins, int64_t games, int fixedLevel = 0);

// "Bot · " and the level's label: plain data, the same in every language.
std::string BotName(const BotLevel& level);

}  // namespace GomokuServer
