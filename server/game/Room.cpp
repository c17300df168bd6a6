#include "server/game/Room.h"

#include "server/game/Protocol.h"
#include "server/log/Log.h"
#include "server/metrics/Metrics.h"

#include <algorithm>
#include <cassert>
#include <chrono>

namespace GomokuServer {
namespace {

int64_t NowUnix() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

int Room::SeatOf(const Player& p) const {
    if (seats[0].player == &p) return 0;
    if (seats[1].player == &p) return 1;
    return -1;
}

int Room::Seat(Player& p) {
    assert(PlayerCount() < 2 && "the lobby seats players only in rooms with a free seat");
    const int seat = seats[0].player ? 1 : 0;
    seats[seat] = {&p, false};
    p.room = id;
    ResetPairing();
    return seat;
}

void Room::Unseat(int seat) {
    assert(seats[seat].player && "unseating an empty seat");
    if (running) EndGame(1 - seat, "leave");
    seats[seat].player->room = 0;
    seats[seat] = {};
    seats[1 - seat].ready = false;
    ResetPairing();
}

void Room::ResetPairing() {
    gamesPlayed = 0;
    lastLoser.reset();
    ruleChosen = false;
    blockedRule = false;
    seats[0].ready = seats[1].ready = false;
}

void Room::Ready(int seat, bool wantsBlockedRule) {
    if (PlayerCount() < 2) return host.Refuse(P(seat), "ready", "no opponent");
    if (running) return host.Refuse(P(seat), "ready", "game running");
    if (seats[seat].ready) return host.Refuse(P(seat), "ready", "already ready");
    if (!ruleChosen) {
        blockedRule = wantsBlockedRule;
        ruleChosen = true;
    }
    seats[seat].ready = true;
    const bool bothReady = seats[0].ready && seats[1].ready;
    int first = 0;
    if (bothReady) {
        if (gamesPlayed == 0)
            first = int(host.Random()() % 2);
        else if (lastLoser)
            first = *lastLoser;
        else
            first = 1 - lastFirst;
    }
    Pexa::ReadyResponse r;
    r.ResponseCode = Pexa::ReadyResponse::READY;
    r.IsReadyToPlay = bothReady ? 1 : 0;
    r.BlockedRule = blockedRule ? 1 : 0;
    r.UserId = P(seat).account.userId;
    r.UserIdTurnFirst = bothReady ? P(first).account.userId : std::string();
    host.SendBoth(P(0), P(1), r);
    if (bothReady) {
        toMove = first;
        lastFirst = first;
        StartGame();
    }
}

void Room::StartGame() {
    board.Clear();
    running = true;
    drawAsker.reset();
    undoAsker.reset();
    for (auto& s : seats) s.drawRequests = s.undoRequests = 0;
    startedAt = host.Now();
    StartClock(toMove);
    ServerMetrics().gamesRunning++;
    host.GameChanged(*this);
}

void Room::StartClock(int seat) {
    timedSeat = seat;
    deadline = host.Now() + std::chrono::seconds(rules.moveSeconds);
}

void Room::OpenQuestion(int asker) {
    moverTimeLeft = std::max(GameClock::duration::zero(), deadline - host.Now());
    timedSeat = 1 - asker;  // the question now waits on the other player
    deadline = host.Now() + std::chrono::seconds(rules.moveSeconds);
}

void Room::ResumeMoverClock() {
    timedSeat = toMove;
    deadline = host.Now() + moverTimeLeft;
}

void Room::EndGame(std::optional<int> winnerSeat, const char* reason) {
    assert(running && "ending a game that is not running");
    running = false;
    ++gamesPlayed;
    lastLoser = winnerSeat ? std::optional<int>(1 - *winnerSeat) : std::nullopt;
    seats[0].ready = seats[1].ready = false;
    ruleChosen = false;
    drawAsker.reset();
    undoAsker.reset();
    const int winner = winnerSeat.value_or(0);
    GameRecord record;
    record.winnerId = P(winner).account.userId;
    record.loserId = P(1 - winner).account.userId;
    record.draw = !winnerSeat;
    record.blockedRule = blockedRule;
    record.moves = int(board.Moves().size());
    record.reason = reason;
    record.endedAt = NowUnix();
    record.computerOpponent = P(0).computer || P(1).computer;
    host.Record(record);
    LogGameFinished(record);
    ServerMetrics().gamesRunning--;
    ServerMetrics().gamesFinished++;
    host.GameChanged(*this);
}

// One info line per finished game, for operators: who, under which rule, how it ended.
void Room::LogGameFinished(const GameRecord& record) const {
    const auto duration = std::chrono::duration_cast<std::chrono::milliseconds>(host.Now() - startedAt);
    LogInfo("game_finished", {{"room", std::to_string(id)},
                              {"player1", P(0).account.userId},
                              {"player2", P(1).account.userId},
                              {"winner", record.draw ? std::string() : record.winnerId},
                              {"rule", record.blockedRule ? "blocked" : "free"},
                              {"result", record.draw ? "draw" : "win"},
                              {"reason", record.reason},
                              {"moves", std::to_string(record.moves)},
                              {"duration_ms", std::to_string(duration.count())}});
}

void Room::Turn(int seat, int x, int y) {
    if (!running) return host.Refuse(P(seat), "turn", "no game running");
    if (seat != toMove) return host.Refuse(P(seat), "turn", "not this player's turn");
    if (drawAsker || undoAsker) return host.Refuse(P(seat), "turn", "question open");
    if (!board.IsFree(x, y))
        return host.Refuse(P(seat), "turn", Board::OnBoard(x, y) ? "crossing taken" : "off the board");

    board.Place(x, y, ColourOf(seat));
    ServerMetrics().movesRelayed++;
    Pexa::TurnResponse r;
    r.TurnX = uint8_t(x);
    r.TurnY = uint8_t(y);
    r.UserId = P(seat).account.userId;
    if (IsWinningMove(board, x, y, blockedRule)) {
        r.ResponseCode = Pexa::TurnResponse::WIN;
        host.Send(P(seat), r);
        r.ResponseCode = Pexa::TurnResponse::LOSE;
        host.Send(P(1 - seat), r);
        EndGame(seat, "five");
        return;
    }
    r.ResponseCode = Pexa::TurnResponse::TURN_NORMAL;
    host.SendBoth(P(0), P(1), r);
    if (board.IsFull()) {
        // Reported as a draw both sides agreed to, each naming the other player.
        Pexa::DrawConfirmResponse d;
        d.ResponseCode = Pexa::DrawConfirmResponse::DRAW_AGREE;
        for (int s = 0; s < 2; ++s) {
            d.ConfirmUserId = P(1 - s).account.userId;
            host.Send(P(s), d);
        }
        EndGame(std::nullopt, "full");
        return;
    }
    toMove = 1 - seat;
    StartClock(toMove);
}

void Room::Resign(int seat) {
    if (!running) return host.Refuse(P(seat), "resign", "no game running");
    Pexa::LoseResponse r;
    r.ResponseCode = 1;
    r.LoseUserId = P(seat).account.userId;
    host.SendBoth(P(0), P(1), r);
    EndGame(1 - seat, "resign");
}

void Room::AskDraw(int seat) {
    if (!running) return host.Refuse(P(seat), "draw", "no game running");
    if (drawAsker || undoAsker) return host.Refuse(P(seat), "draw", "question already open");
    if (seats[seat].drawRequests >= rules.maxDrawRequests) {
        // Answered at once as the opponent's refusal, so the asker's client
        // does not wait; the opponent is not asked and the clock runs on.
        host.Refuse(P(seat), "draw", "draw offers of this game used up");
        Pexa::DrawConfirmResponse refused;
        refused.ResponseCode = Pexa::DrawConfirmResponse::DRAW_DONTAGREE;
        refused.ConfirmUserId = P(1 - seat).account.userId;
        return host.Send(P(seat), refused);
    }
    ++seats[seat].drawRequests;
    drawAsker = seat;
    OpenQuestion(seat);
    Pexa::DrawResponse r;
    r.ResponseCode = 1;
    r.UserId = P(seat).account.userId;
    host.Send(P(1 - seat), r);
}

void Room::AnswerDraw(int seat, int code) {
    if (!running || !drawAsker || *drawAsker == seat)
        return host.Refuse(P(seat), "draw_answer", "no draw offer to answer");
    const bool agreed = code == Pexa::DrawConfirmResponse::DRAW_AGREE;
    drawAsker.reset();
    Pexa::DrawConfirmResponse r;
    r.ResponseCode =
        agreed ? Pexa::DrawConfirmResponse::DRAW_AGREE : Pexa::DrawConfirmResponse::DRAW_DONTAGREE;
    r.ConfirmUserId = P(seat).account.userId;
    host.SendBoth(P(0), P(1), r);
    if (agreed)
        EndGame(std::nullopt, "draw");
    else
        ResumeMoverClock();
}

void Room::AskUndo(int seat) {
    if (!running) return host.Refuse(P(seat), "undo", "no game running");
    if (drawAsker || undoAsker) return host.Refuse(P(seat), "undo", "question already open");
    bool hasStone = false;
    for (const auto& m : board.Moves()) hasStone |= m.colour == ColourOf(seat);
    if (!hasStone) return host.Refuse(P(seat), "undo", "no stone to take back");
    if (seats[seat].undoRequests >= rules.maxUndoRequests) {
        host.Refuse(P(seat), "undo", "undo requests of this game used up");
        Pexa::UndoConfirmResponse refused;
        refused.ResponseCode = Pexa::UndoConfirmResponse::UNDO_DONTAGREE;
        refused.UserIdNeedUndo = P(seat).account.userId;
        refused.UndoStep = 0;
        return host.Send(P(seat), refused);
    }
    ++seats[seat].undoRequests;
    undoAsker = seat;
    OpenQuestion(seat);
    Pexa::UndoResponse r;
    r.ResponseCode = 1;
    r.UserIdNeedUndo = P(seat).account.userId;
    host.Send(P(1 - seat), r);
}

void Room::AnswerUndo(int seat, int code) {
    if (!running || !undoAsker || *undoAsker == seat)
        return host.Refuse(P(seat), "undo_answer", "no undo request to answer");
    const int asker = *undoAsker;
    const bool agreed = code == Pexa::UndoConfirmResponse::UNDO_AGREE;
    undoAsker.reset();
    Pexa::UndoConfirmResponse r;
    r.ResponseCode =
        agreed ? Pexa::UndoConfirmResponse::UNDO_AGREE : Pexa::UndoConfirmResponse::UNDO_DONTAGREE;
    r.UserIdNeedUndo = P(asker).account.userId;
    r.UndoStep = 0;
    if (agreed) {
        // The asker's last stone, and the reply after it when there is one.
        const uint8_t own = ColourOf(asker);
        int steps = board.Moves().back().colour == own ? 1 : 2;
        for (int i = 0; i < steps; ++i) board.TakeBack();
        r.UndoStep = uint8_t(steps);
        toMove = asker;
    }
    host.SendBoth(P(0), P(1), r);
    if (agreed)
        StartClock(toMove);  // a changed position: the asker moves anew
    else
        ResumeMoverClock();
}

void Room::Tick(GameClock::time_point now) {
    if (!running || now < deadline) return;
    const int late = timedSeat;
    Pexa::LoseResponse r;
    r.ResponseCode = 1;
    r.LoseUserId = P(late).account.userId;
    host.SendBoth(P(0), P(1), r);
    EndGame(1 - late, "time");
}

}  // namespace GomokuServer
