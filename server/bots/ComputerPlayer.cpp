#include "server/bots/ComputerPlayer.h"

#include "engine/api/Engine.h"
#include "online/messages/Catalogue.h"
#include "server/bots/ComputerOpponents.h"
#include "server/game/Lobby.h"
#include "server/game/Protocol.h"

#include <algorithm>
#include <mutex>

namespace GomokuServer {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A small table per opponent: the levels it plays search a few plies only.
constexpr size_t TABLE_BYTES = size_t(256) << 10;
// Draw offers: the opponent's own chance below this (from a short evaluation), or this full a board.
constexpr double DRAW_BELOW_CHANCE = 0.40;
constexpr size_t DRAW_FROM_STONES = 180;
constexpr int64_t DRAW_EVALUATION_MS = 50;

}  // namespace

// The engine of one opponent, used by one worker at a time (the mutex): a stale
// search still finishing may overlap the next one's start.
struct ComputerPlayer::EngineSlot {
    std::mutex mutex;
    gomoku::Engine engine{gomoku::Engine::DEFAULT_SIZE, TABLE_BYTES};
    std::vector<std::pair<int, int>> placed;  // the engine's stones, in play order (first is black)

    // Brings the engine's board to `stones`, undoing only where they differ.
    void Sync(const std::vector<std::pair<int, int>>& stones) {
        if (stones.empty() && !placed.empty()) {
            engine.NewGame(gomoku::Engine::DEFAULT_SIZE);
            placed.clear();
        }
        size_t common = 0;
        while (common < placed.size() && common < stones.size() && placed[common] == stones[common]) ++common;
        while (placed.size() > common) {
            engine.Undo();
            placed.pop_back();
        }
        for (size_t i = common; i < stones.size(); ++i) {
            engine.Place(stones[i].first, stones[i].second, i % 2 == 0 ? gomoku::BLACK : gomoku::WHITE);
            placed.push_back(stones[i]);
        }
        engine.SetSideToMove(stones.size() % 2 == 0 ? gomoku::BLACK : gomoku::WHITE);
    }
};

// What the lobby sends this player is read on the game thread after the
// lobby's call has returned, so the player's answers never re-enter it.
class ComputerPlayer::Inbox final : public PlayerLink {
public:
    Inbox(ComputerOpponents& owner, SessionId session) : owner(owner), session(session) {}
    void Send(Frame frame) override {
        owner.Thread().Post([&owner = owner, session = session, frame = std::move(frame)] {
            if (ComputerPlayer* p = owner.Find(session)) p->Hear(*frame);
        });
    }
    void Close() override {
        owner.Thread().Post([&owner = owner, session = session] { owner.Remove(session); });
    }

private:
    ComputerOpponents& owner;
    const SessionId session;
};

ComputerPlayer::ComputerPlayer(ComputerOpponents& owner, SessionId session, Account account, BotLevel level,
                               uint32_t seed)
    : owner(owner),
      session(session),
      account(std::move(account)),
      level(level),
      link(std::make_shared<Inbox>(owner, session)),
      engine(std::make_shared<EngineSlot>()),
      random(seed) {
    engine->engine.Seed(seed);
}

ComputerPlayer::~ComputerPlayer() {
    if (stopSearch) *stopSearch = true;
}

void ComputerPlayer::Hear(const std::vector<uint8_t>& frame) {
    auto decoded = Pexa::DecodeFrame(frame, Pexa::ClientRegistry(), owner.Settings().payloadKey);
    if (decoded.message) OnMessage(*decoded.message);
}

bool ComputerPlayer::MyTurn() const {
    return inGame && (stones.size() % 2 == 0) == firstMover;
}

std::chrono::milliseconds ComputerPlayer::HumanPause(double scale) {
    const auto& s = owner.Settings();
    const int low = std::max(0, s.minDelayMs), high = std::max(low, s.maxDelayMs);
    const int pause = int(std::uniform_int_distribution<int>(low, high)(random) * scale);
    // However slow the settings, the pause leaves most of the clock unused.
    return milliseconds(std::min(pause, s.moveSeconds * 1000 / 4));
}

void ComputerPlayer::Answer(std::function<void(ComputerPlayer&)> act) {
    owner.Thread().PostAfter(HumanPause(0.5),
                             [&owner = owner, session = session, at = position, act = std::move(act)] {
                                 ComputerPlayer* p = owner.Find(session);
                                 if (p && p->position == at) act(*p);
                             });
}

void ComputerPlayer::OnMessage(const Pexa::BaseMessage& m) {
    Lobby& lobby = owner.GameLobby();
    if (auto* r = As<Pexa::MatchRoomResponse>(m)) {
        opponentId = r->OpponentId;
        return;
    }
    if (auto* r = As<Pexa::ReadyResponse>(m)) {
        if (r->IsReadyToPlay == 1) {
            inGame = true;
            questionOpen = false;
            stones.clear();
            ++position;
            firstMover = r->UserIdTurnFirst == account.userId;
            if (MyTurn()) Think();
            return;
        }
        // Ready once the human is, so the rule the human chose stands.
        if (r->UserId == account.userId) return;
        const uint8_t rule = r->BlockedRule;
        return Answer([rule](ComputerPlayer& p) {
            Pexa::ReadyRequest ready;
            ready.RequestCode = 1;
            ready.BlockedRule = rule;
            p.owner.GameLobby().HandleMessage(p.session, ready);
        });
    }
    if (auto* t = As<Pexa::TurnResponse>(m)) {
        if (!inGame) return;
        stones.emplace_back(t->TurnX, t->TurnY);
        ++position;
        foundMove.reset();
        heldMove.reset();
        if (t->ResponseCode != Pexa::TurnResponse::TURN_NORMAL) return GameOver();
        if (MyTurn()) Think();
        return;
    }
    if (Is<Pexa::LoseResponse>(m)) return GameOver();
    if (auto* d = As<Pexa::DrawResponse>(m)) {
        if (!inGame || d->UserId == account.userId) return;
        questionOpen = true;
        return JudgeDraw();
    }
    if (auto* d = As<Pexa::DrawConfirmResponse>(m)) {
        if (d->ResponseCode == Pexa::DrawConfirmResponse::DRAW_AGREE) return GameOver();
        questionOpen = false;
        return SendHeldMove();
    }
    if (auto* u = As<Pexa::UndoResponse>(m)) {
        if (!inGame || u->UserIdNeedUndo == account.userId) return;
        questionOpen = true;
        const int32_t code = level.grantsUndo ? Pexa::UndoConfirmRequest::UNDO_AGREE
                                              : Pexa::UndoConfirmRequest::UNDO_DONTAGREE;
        return Answer([code](ComputerPlayer& p) {
            Pexa::UndoConfirmRequest answer;
            answer.RequestCode = code;
            p.owner.GameLobby().HandleMessage(p.session, answer);
        });
    }
    if (auto* u = As<Pexa::UndoConfirmResponse>(m)) {
        questionOpen = false;
        if (u->ResponseCode != Pexa::UndoConfirmResponse::UNDO_AGREE) return SendHeldMove();
        for (int i = 0; i < u->UndoStep && !stones.empty(); ++i) stones.pop_back();
        ++position;  // the turn is the asker's again; whatever was found is stale
        foundMove.reset();
        heldMove.reset();
        if (stopSearch) *stopSearch = true;
        if (MyTurn()) Think();
        return;
    }
    // Chat, emoji, invitations, leaving: nothing to answer. The lobby removes
    // this player when its human goes.
    (void)lobby;
}

void ComputerPlayer::GameOver() {
    inGame = false;
    questionOpen = false;
    ++position;
    foundMove.reset();
    heldMove.reset();
    if (stopSearch) *stopSearch = true;
}

void ComputerPlayer::Think() {
    turnBegan = Clock::now();
    if (stopSearch) *stopSearch = true;  // a stale search gives its worker back at once
    stopSearch = std::make_shared<std::atomic<bool>>(false);
    const auto& s = owner.Settings();
    // The search and the pause together stay well inside the move time.
    const auto deadline = turnBegan + milliseconds(int64_t(s.moveSeconds) * 1000 / 2);
    owner.Workers().Submit([slot = engine, stones = stones, engineLevel = level.engineLevel, deadline,
                            stop = stopSearch, &owner = owner, session = session, at = position] {
        if (*stop) return;
        std::lock_guard lock(slot->mutex);
        slot->Sync(stones);
        const int64_t left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
        // A positive limit bounds the level's own time; a late start gets what is left.
        const gomoku::Pos move =
            slot->engine.GenerateMove(engineLevel, std::max<int64_t>(1, left), stop.get());
        if (move == gomoku::NO_POS) return;  // a full board: the game is about to end
        const int x = gomoku::PosX(move), y = gomoku::PosY(move);
        slot->placed.emplace_back(x, y);
        owner.Thread().Post([&owner, session, at, x, y] {
            if (ComputerPlayer* p = owner.Find(session)) p->MoveFound(at, x, y);
        });
    });
}

void ComputerPlayer::MoveFound(uint64_t at, int x, int y) {
    if (at != position || !MyTurn()) return;
    foundMove = std::make_pair(x, y);
    const auto due = turnBegan + HumanPause(1.0);
    const auto now = Clock::now();
    if (due <= now) return SendMoveWhenDue(at);
    owner.Thread().PostAfter(std::chrono::duration_cast<milliseconds>(due - now) + milliseconds(1),
                             [&owner = owner, session = session, at] {
                                 if (ComputerPlayer* p = owner.Find(session)) p->SendMoveWhenDue(at);
                             });
}

void ComputerPlayer::SendMoveWhenDue(uint64_t at) {
    if (at != position || !foundMove) return;
    if (questionOpen) {
        heldMove = foundMove;  // sent once the question is answered, if the position stands
        foundMove.reset();
        return;
    }
    Pexa::TurnRequest turn;
    turn.TurnX = uint8_t(foundMove->first);
    turn.TurnY = uint8_t(foundMove->second);
    foundMove.reset();
    owner.GameLobby().HandleMessage(session, turn);
}

void ComputerPlayer::SendHeldMove() {
    if (!heldMove || !MyTurn()) return;
    foundMove = heldMove;
    heldMove.reset();
    SendMoveWhenDue(position);
}

void ComputerPlayer::JudgeDraw() {
    const gomoku::Color mine = firstMover ? gomoku::BLACK : gomoku::WHITE;
    owner.Workers().Submit(
        [slot = engine, stones = stones, mine, &owner = owner, session = session, at = position] {
            bool accept = stones.size() >= DRAW_FROM_STONES;
            if (!accept) {
                std::lock_guard lock(slot->mutex);
                slot->Sync(stones);
                gomoku::AnalysisLimits limits;
                limits.timeMs = DRAW_EVALUATION_MS;
                const gomoku::PositionAnalysis a = slot->engine.Analyse(limits);
                const double chance = slot->engine.SideToMove() == mine ? a.winChance : 1.0 - a.winChance;
                accept = chance < DRAW_BELOW_CHANCE;
            }
            owner.Thread().Post([&owner, session, at, accept] {
                if (ComputerPlayer* p = owner.Find(session)) p->DrawJudged(at, accept);
            });
        });
}

void ComputerPlayer::DrawJudged(uint64_t at, bool accept) {
    if (at != position || !questionOpen) return;
    const int32_t code =
        accept ? Pexa::DrawConfirmRequest::DRAW_AGREE : Pexa::DrawConfirmRequest::DRAW_DONTAGREE;
    Answer([code](ComputerPlayer& p) {
        Pexa::DrawConfirmRequest answer;
        answer.RequestCode = code;
        p.owner.GameLobby().HandleMessage(p.session, answer);
    });
}

}  // namespace GomokuServer
