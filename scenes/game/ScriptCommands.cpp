// Scripted-driver commands and properties of the game scene.
//   crossing X Y      tap the board crossing (X, Y): press and release on its screen point
//   pinch DELTA       two fingers move apart (DELTA > 0, zoom in) or together, DELTA px each
//   pan DX DY         one finger drags DX, DY pixels in one frame (a pan), then lifts
//   waitcomputer [S]  blocks until the computer's worker-thread search has ended
// Properties: on Board stones, toMove, whoMoveFirst, isPause, isLost, isReviewing, cameraSize,
// lastStone ("Red 7 7" or "none"); on HUD hudEnabled, meTime, oppTime.
#include <chrono>
#include <string>
#include <thread>

#include "platform/app/ScriptDriver.h"
#include "platform/input/Input.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "scenes/game/GameSceneParts.h"
#include "scenes/game/ScriptedGestures.h"

using platform::ScriptDriver;
using platform::Vector2;

namespace game_scene {
namespace {

bool ParseInt(const std::string& word, int& out) {
    try {
        size_t used = 0;
        out = std::stoi(word, &used);
        return used == word.size();
    } catch (...) {
        return false;
    }
}

std::string Colour(ChessGroup c) {
    return c == ChessGroup::Red ? "Red" : "Blue";
}
std::string Bool(bool b) {
    return b ? "true" : "false";
}

std::string CrossingCommand(const ScriptDriver::Args& args) {
    int x = 0, y = 0;
    if (args.words.size() != 2 || !ParseInt(args.words[0], x) || !ParseInt(args.words[1], y))
        return "usage: crossing X Y";
    if (!BoardManager::IsOnBoard(x, y)) return "crossing outside the board: " + args.rest;
    if (!BoardManager::instance) return "no board in this scene";
    ScriptedGestures::Tap(CrossingScreenPoint(*BoardManager::instance, x, y));
    return "";
}

std::string PinchCommand(const ScriptDriver::Args& args) {
    int delta = 0;
    if (args.words.size() != 1 || !ParseInt(args.words[0], delta)) return "usage: pinch DELTA";
    ScriptedGestures::Pinch(static_cast<float>(delta));
    return "";
}

std::string PanCommand(const ScriptDriver::Args& args) {
    int dx = 0, dy = 0;
    if (args.words.size() != 2 || !ParseInt(args.words[0], dx) || !ParseInt(args.words[1], dy))
        return "usage: pan DX DY";
    ScriptedGestures::Pan({static_cast<float>(dx), static_cast<float>(dy)});
    return "";
}

// Blocks until a strong search has ended (real time; the frame clock does not move), so
// scripts stay in step with an engine of any speed. The answer lands at the next fixed step.
std::string WaitComputerCommand(const ScriptDriver::Args& args) {
    int timeout = 60;
    if (args.words.size() > 1 || (args.words.size() == 1 && !ParseInt(args.words[0], timeout)))
        return "usage: waitcomputer [SECONDS]";
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(timeout);
    while (BoardManager::IsSearching()) {
        if (std::chrono::steady_clock::now() > until) return "the computer is still searching";
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return "";
}

template <class T>
T* On(platform::GameObject& object) {
    return object.GetComponent<T>();
}

}  // namespace

Vector2 CrossingScreenPoint(const BoardManager& board, int x, int y) {
    platform::Transform* stones =
        board.redChessSampler ? board.redChessSampler->GetTransform()->GetParent() : board.GetTransform();
    platform::Vector3 world = stones->TransformPoint(BoardManager::CrossingPosition(x, y));
    platform::Vector3 screen = board.gameCamera->WorldToScreenPoint(world);
    return {screen.x, screen.y};
}

void RegisterScriptCommands() {
    static bool done = false;
    if (done) return;
    done = true;
    ScriptDriver::RegisterCommand("crossing", CrossingCommand);
    ScriptDriver::RegisterCommand("pinch", PinchCommand);
    ScriptDriver::RegisterCommand("pan", PanCommand);
    ScriptDriver::RegisterCommand("waitcomputer", WaitComputerCommand);

    auto boardProperty = [](auto read) {
        return [read](platform::GameObject& o) -> std::optional<std::string> {
            if (auto* board = On<BoardManager>(o)) return read(*board);
            return std::nullopt;
        };
    };
    ScriptDriver::RegisterProperty(
        "stones", boardProperty([](BoardManager& b) { return std::to_string(b.State.size()); }));
    ScriptDriver::RegisterProperty("toMove",
                                   boardProperty([](BoardManager& b) { return Colour(b.chessToAction); }));
    ScriptDriver::RegisterProperty("isPause", boardProperty([](BoardManager& b) { return Bool(b.isPause); }));
    ScriptDriver::RegisterProperty("isLost", boardProperty([](BoardManager& b) { return Bool(b.isLost); }));
    ScriptDriver::RegisterProperty("isReviewing",
                                   boardProperty([](BoardManager& b) { return Bool(b.isReviewing); }));
    ScriptDriver::RegisterProperty("whoMoveFirst",
                                   boardProperty([](BoardManager& b) { return Colour(b.whoMoveFirst); }));
    ScriptDriver::RegisterProperty("cameraSize", boardProperty([](BoardManager& b) {
                                       return b.gameCamera ? std::to_string(b.gameCamera->orthographicSize)
                                                           : std::string("0");
                                   }));
    // The newest stone as "Colour X Y", or "none".
    ScriptDriver::RegisterProperty("lastStone", boardProperty([](BoardManager& b) {
                                       if (b.State.empty()) return std::string("none");
                                       const ChessModel& m = b.State.back()->chessModel;
                                       return Colour(m.chessGroup) + " " + std::to_string(m.x) + " " +
                                              std::to_string(m.y);
                                   }));

    auto hudProperty = [](auto read) {
        return [read](platform::GameObject& o) -> std::optional<std::string> {
            if (auto* ui = On<UIManager>(o)) return read(*ui);
            return std::nullopt;
        };
    };
    ScriptDriver::RegisterProperty("hudEnabled",
                                   hudProperty([](UIManager& u) { return Bool(u.IsHUDEnabled()); }));
    ScriptDriver::RegisterProperty("meTime",
                                   hudProperty([](UIManager& u) { return std::to_string(u.meTime); }));
    ScriptDriver::RegisterProperty("oppTime",
                                   hudProperty([](UIManager& u) { return std::to_string(u.oppTime); }));
}

}  // namespace game_scene
