// Scripted-driver commands and properties of the game scene.
//   crossing X Y      tap the board crossing (X, Y): press and release on its screen point
//   hold X Y          press a finger on the crossing and keep it there (the placing preview)
//   release X Y       lift that finger on the crossing (places the stone)
//   pinch DELTA       two fingers move apart (DELTA > 0, zoom in) or together, DELTA px each
//   pan DX DY         one finger drags DX, DY pixels in one frame (a pan), then lifts
//   waitcomputer [S]  blocks until the computer's worker-thread search has ended
//   stamp LABEL       logs "stamp LABEL <ns>" on the system's monotonic clock, which every
//                     process shares (latency figures across two games)
//   stampstone LABEL  logs "stamp LABEL <ns>" with the time the newest relayed stone was placed
// Properties: on Board stones, toMove, whoMoveFirst, isPause, isLost, isReviewing, cameraSize,
// lastStone ("Red 7 7" or "none"); on HUD hudEnabled, meTime, oppTime, and of the online room
// roomState (offline, waiting, matched, ready, playing, result, disconnected), turn (me, opponent,
// none), chat (the transcript as shown), chatRich (its rich text), chatLimit, roomDialog (none,
// message, invitation, roomNotAvailable, options; the menu's openDialog uses the same words); on
// HUD/Room/MeBalloon and OppBalloon balloon (the shown text, "<sprite=N>" for an emoji, "" when hidden).
#include <chrono>
#include <string>
#include <thread>

#include "data/OptionsDialog.h"
#include "online/BalloonMessage.h"
#include "online/ChatMessageArea.h"
#include "online/GameScreen.h"
#include "online/GomokuOnline.h"
#include "platform/app/ScriptDriver.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "scenes/game/GameSceneParts.h"
#include "scenes/game/ScriptWords.h"
#include "scenes/game/ScriptedGestures.h"
#include "shell/MsgDialog.h"

using platform::ScriptDriver;
using platform::Vector2;

namespace game_scene {
namespace {

std::string Colour(ChessGroup c) {
    return c == ChessGroup::Red ? "Red" : "Blue";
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

// A finger held on a crossing (the placing preview shows) until `release X Y` lifts it there.
std::string HoldOrReleaseCommand(const ScriptDriver::Args& args, bool hold) {
    int x = 0, y = 0;
    if (args.words.size() != 2 || !ParseInt(args.words[0], x) || !ParseInt(args.words[1], y))
        return hold ? "usage: hold X Y" : "usage: release X Y";
    if (!BoardManager::IsOnBoard(x, y)) return "crossing outside the board: " + args.rest;
    if (!BoardManager::instance) return "no board in this scene";
    Vector2 point = CrossingScreenPoint(*BoardManager::instance, x, y);
    if (hold)
        ScriptedGestures::Press(point);
    else
        ScriptedGestures::Release(point);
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

std::string StampCommand(const ScriptDriver::Args& args) {
    if (args.rest.empty()) return "usage: stamp LABEL";
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    platform::Debug::Log("stamp " + args.rest + " " + std::to_string(ns.count()));
    return "";
}

std::string StampStoneCommand(const ScriptDriver::Args& args) {
    if (args.rest.empty()) return "usage: stampstone LABEL";
    GameScreen* room = platform::FindObjectOfType<GameScreen>();
    if (!room || room->LastStoneNanos() == 0) return "no relayed stone in this scene";
    platform::Debug::Log("stamp " + args.rest + " " + std::to_string(room->LastStoneNanos()));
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
    ScriptDriver::RegisterCommand("hold",
                                  [](const ScriptDriver::Args& a) { return HoldOrReleaseCommand(a, true); });
    ScriptDriver::RegisterCommand("release",
                                  [](const ScriptDriver::Args& a) { return HoldOrReleaseCommand(a, false); });
    ScriptDriver::RegisterCommand("pinch", PinchCommand);
    ScriptDriver::RegisterCommand("pan", PanCommand);
    ScriptDriver::RegisterCommand("waitcomputer", WaitComputerCommand);
    ScriptDriver::RegisterCommand("stamp", StampCommand);
    ScriptDriver::RegisterCommand("stampstone", StampStoneCommand);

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

    auto roomProperty = [](auto read) {
        return [read](platform::GameObject& o) -> std::optional<std::string> {
            if (auto* g = On<GameScreen>(o)) return read(*g);
            return std::nullopt;
        };
    };
    ScriptDriver::RegisterProperty("roomState", roomProperty([](GameScreen& g) {
                                       return std::string(GameScreen::StateName(g.State()));
                                   }));
    ScriptDriver::RegisterProperty("turn", roomProperty([](GameScreen& g) { return g.Turn(); }));
    ScriptDriver::RegisterProperty("chatLimit",
                                   roomProperty([](GameScreen& g) { return std::to_string(g.chatLimit); }));
    ScriptDriver::RegisterProperty("chat", roomProperty([](GameScreen& g) {
                                       return g.chatArea && g.chatArea->text ? g.chatArea->text->PlainText()
                                                                             : std::string();
                                   }));
    ScriptDriver::RegisterProperty(
        "chatRich", roomProperty([](GameScreen&) { return GomokuOnline::instance()->GetChatHistory(); }));
    ScriptDriver::RegisterProperty("roomDialog", roomProperty([](GameScreen& g) {
                                       auto open = [](const platform::GameObject* o) {
                                           return o && o->ActiveInHierarchy();
                                       };
                                       if (g.msgDialog && open(g.msgDialog->GetGameObject()))
                                           return std::string("message");
                                       if (open(g.inviteDialog)) return std::string("invitation");
                                       if (open(g.roomNotAvailableDialog))
                                           return std::string("roomNotAvailable");
                                       UIManager* ui = UIManager::instance();
                                       if (ui->optionDialog && open(ui->optionDialog->GetGameObject()))
                                           return std::string("options");
                                       return std::string("none");
                                   }));
    ScriptDriver::RegisterProperty("balloon", [](platform::GameObject& o) -> std::optional<std::string> {
        if (auto* b = On<BalloonMessage>(o)) return b->Shown();
        return std::nullopt;
    });
}

}  // namespace game_scene
