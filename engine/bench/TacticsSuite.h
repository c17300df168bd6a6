#pragma once
// The tactics suite: positions with a forced win for the side to move (by
// continuous fours, or by fours and threes) and positions where only a few
// moves stop the opponent's forced win. Shared by the tests and the bench.

#include <string>
#include <vector>

#include "engine/api/Engine.h"

namespace gomoku {

enum class Goal { WIN, DEFEND };

struct Tactic {
    const char* name;
    Goal goal;
    std::vector<std::string> rows;  // 'X' black, 'O' white, '.' empty; equal counts: black to move
};

inline const std::vector<Tactic> TACTICS_SUITE = {
    {"Fours1",
     Goal::WIN,
     {
         // continuous fours: 6 attacking moves, X to move
         "...............",
         "...............",
         "...............",
         "...............",
         ".....O..O......",
         "....O.OX.......",
         "....OXXX...X...",
         ".......XOX.X...",
         "....X.XOOOOX...",
         ".....OXXXOXO...",
         "......OXOOO.X..",
         ".......O.X.....",
         "......X.XO.....",
         ".........O.....",
         "...............",
     }},
    {"Fours2",
     Goal::WIN,
     {
         // continuous fours: 7 attacking moves, X to move
         "...............",
         "...............",
         "...............",
         "......X........",
         ".......O.X.XOX.",
         ".......XOOOXOO.",
         "......OXXOXOX..",
         ".......XOOOXO..",
         ".....OXOOOXX...",
         ".....XXOXX.....",
         "....O.XXOX.....",
         "......OOX......",
         "...............",
         "...............",
         "...............",
     }},
    {"Fours3",
     Goal::WIN,
     {
         // continuous fours: 5 attacking moves, O to move
         "...............",
         "...............",
         "...............",
         "...............",
         "..........OX...",
         "........XX.....",
         ".....O..OX.....",
         "....XOXXOO.....",
         ".....OXO.X.....",
         ".....XO.OXX....",
         ".......OXO.....",
         "........O.X....",
         ".......O.X.....",
         "...............",
         "...............",
     }},
    {"Threes1",
     Goal::WIN,
     {
         // fours and threes, O to move
         "...............",
         "...............",
         "...............",
         ".......O.O.....",
         "......X.OX.....",
         ".....X.O.OX....",
         "......X.XOX....",
         ".......XO.X....",
         "........OXO....",
         "...............",
         "...............",
         "...............",
         "...............",
         "...............",
         "...............",
     }},
    {"Threes2",
     Goal::WIN,
     {
         // fours and threes, X to move
         "...............",
         ".........XX.O..",
         ".......XO.O....",
         ".....X.OOOX....",
         ".....XOOXXX....",
         "....O.XOXX.O...",
         "....XO.OOX.....",
         ".......XOO.....",
         "..........X....",
         "...............",
         "...............",
         "...............",
         "...............",
         "...............",
         "...............",
     }},
    {"Threes3",
     Goal::WIN,
     {
         // fours and threes, O to move
         "...............",
         "...............",
         "...............",
         "...............",
         "...............",
         "...............",
         ".....X.........",
         ".......XO..X...",
         "....X.XOO.O....",
         ".....OXXX......",
         "......OXO......",
         ".......O.......",
         "...............",
         "...............",
         "...............",
     }},
    {"Defence1",
     Goal::DEFEND,
     {
         // O to move: 2 of the 103 moves near the stones stop the opponent's continuous fours
         "...............",
         "...............",
         "...............",
         "...............",
         ".....X.O.......",
         "......XX..X....",
         ".....O.........",
         "....O..XOX.....",
         ".....X.X.XOO...",
         "......O.XOOOXX.",
         ".....O.OXXXXO..",
         "........OXOOOOX",
         ".........X..O.X",
         "...............",
         "...............",
     }},
    {"Defence2",
     Goal::DEFEND,
     {
         // X to move: 2 of the 111 moves near the stones stop the opponent's continuous fours
         "...............",
         ".........X.....",
         "........OO.....",
         ".......OXX.....",
         "......OXX.O....",
         "...O...OXXO....",
         "........OOX....",
         ".....O.XXXOO...",
         ".....X..O.XXOX.",
         "....O......O...",
         "........X.X....",
         "...............",
         "...............",
         "...............",
         "...............",
     }},
    {"Defence3",
     Goal::DEFEND,
     {
         // O to move: 2 of the 104 moves near the stones stop the opponent's continuous fours
         "...............",
         "...............",
         "...............",
         "......X.XO.....",
         "....O..O.OX....",
         "......OX.XXO...",
         "......XXO......",
         "....X..XOXO....",
         ".......OX......",
         "....X.XO.O.....",
         "...O.OX........",
         "...............",
         "...............",
         "...............",
         "...............",
     }},
};

// Sets up a diagram on a fresh 15x15 record; the counts decide the side to move.
inline void SetUpDiagram(Engine& engine, const std::vector<std::string>& rows) {
    engine.NewGame(15);
    int black = 0, white = 0;
    for (int y = 0; y < int(rows.size()); ++y)
        for (int x = 0; x < int(rows[y].size()); ++x) {
            if (rows[y][x] == 'X') black += engine.Place(x, y, BLACK);
            if (rows[y][x] == 'O') white += engine.Place(x, y, WHITE);
        }
    engine.SetSideToMove(black == white ? BLACK : WHITE);
}

}  // namespace gomoku
