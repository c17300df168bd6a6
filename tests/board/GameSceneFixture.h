#pragma once
// Runs the real game scene headless in-process, with the fake engine (or the real library),
// a fresh data folder per test and the deterministic 1/60 s frame clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/BoardManager.h"
#include "match/UIManager.h"
#include "tests/board/FakeEngine.h"

class GameSceneTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Restarts the headless runtime on a screen of this many pixels (before StartScene).
    void UseScreen(int width, int height);
    // Sets the mode and loads the game scene; `prepare` may set GameData before it loads.
    void StartScene(ChessMode mode);
    // Single player: starts the scene and picks the opponent of a slot (level 2, 3, 4, 6, 8, 10).
    void StartSinglePlayer(int slot);
    // Presses and releases on a crossing, then runs two frames.
    void Tap(int x, int y);
    void RunSeconds(double seconds);
    void RunFrames(int frames);

    BoardManager* Board() const { return BoardManager::instance; }
    UIManager* Ui() const { return UIManager::instance(); }
    // Whether the object at this path exists and is active in the hierarchy.
    static bool IsShown(const std::string& path);
    // Colour of the stone on a crossing, 0 when empty.
    int StoneAt(int x, int y) const;
    std::string dataDir;
    bool useRealEngine = false;

private:
    void StartRuntime(int width, int height);
};
