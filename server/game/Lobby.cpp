#include "server/game/Lobby.h"

#include "server/game/Protocol.h"
#include "server/log/Log.h"
#include "server/metrics/Metrics.h"

#include <cassert>

namespace GomokuServer {
namespace {

// Cuts UTF-8 text to at most maxBytes without splitting a character.
std::string CutUtf8(const std::string& text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    size_t end = maxBytes;
    while (end > 0 && (uint8_t(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

std::string CleanCountry(const std::string& code) {
    if (code.size() != 2) return "";
    std::string up;
    for (char c : code) {
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') return "";
        up += c;
    }
    return up;
}

constexpr size_t MAX_PENDING_INVITATIONS = 16;

}  // namespace

Lobby::Lobby(GameSettings settings, AccountDirectory& accounts, ResultRecorder& results, NowFunction now,
             uint32_t seed)
    : settings(std::move(settings)),
      accounts(accounts),
      results(results),
      now(std::move(now)),
      random(seed) {}

Lobby::~Lobby() {
    ServerMetrics().rooms -= int64_t(rooms.size());
    for (auto& [id, p] : players)
        if (p->signedIn && !p->remote && !p->computer)
            ServerMetrics().playersSignedIn--;  // stand-ins count where they connect
}

const Player* Lobby::FindPlayer(SessionId session) const {
    auto it = players.find(session);
    return it == players.end() ? nullptr : it->second.get();
}

const Room* Lobby::FindRoom(RoomId room) const {
    auto it = rooms.find(room);
    return it == rooms.end() ? nullptr : it->second.get();
}

void Lobby::Record(const GameRecord& record) {
    if (record.computerOpponent) {
        // Games against the computer are never stored, so they never reach the rankings.
        LogInfo("computer_game_finished", {{"winner", record.winnerId},
                                           {"loser", record.loserId},
                                           {"draw", record.draw ? "true" : "false"},
                                           {"reason", record.reason},
                                           {"moves", std::to_string(record.moves)}});
        return;
    }
    if (uncounted) return;  // a game cut short by another process's shutdown
    results.RecordGame(record);
    for (const std::string* id : {&record.winnerId, &record.loserId}) {
        auto u = sessionOfUser.find(*id);
        if (u == sessionOfUser.end()) continue;
        auto p = players.find(u->second);
        if (p == players.end()) continue;
        p->second->account.games++;
        if (!record.draw && id == &record.winnerId) p->second->account.wins++;
    }
}

Room* Lobby::RoomOf(const Player& p) {
    if (p.room == 0) return nullptr;
    auto it = rooms.find(p.room);
    assert(it != rooms.end() && "a player's room id always names a live room");
    return it->second.get();
}

void Lobby::Send(Player& to, const Pexa::BaseMessage& message) {
    to.link->Send(
        std::make_shared<const std::vector<uint8_t>>(EncodeServerFrame(message, settings.payloadKey)));
    ServerMetrics().framesSent++;
}

void Lobby::SendBoth(Player& a, Player& b, const Pexa::BaseMessage& message) {
    auto frame =
        std::make_shared<const std::vector<uint8_t>>(EncodeServerFrame(message, settings.payloadKey));
    a.link->Send(frame);
    b.link->Send(frame);
    ServerMetrics().framesSent += 2;
}

void Lobby::Refuse(const Player& from, const char* request, const char* reason) {
    ServerMetrics().requestsIgnored++;
    if (!LogEnabled(LogLevel::Debug)) return;  // a flood of refusals must stay cheap
    LogDebug("request_ignored", {{"session", std::to_string(from.session)},
                                 {"user", from.account.userId},
                                 {"request", request},
                                 {"reason", reason}});
}

void Lobby::Connect(SessionId session, std::shared_ptr<PlayerLink> link) {
    auto p = std::make_unique<Player>();
    p->session = session;
    p->link = std::move(link);
    players[session] = std::move(p);
}

void Lobby::Disconnect(SessionId session) {
    auto it = players.find(session);
    if (it == players.end()) return;
    Player& p = *it->second;
    if (peers && p.signedIn) peers->Disconnected(p);
    if (p.room) LeaveRoom(p, true, false);
    if (p.signedIn && !p.remote && !p.computer) {
        ServerMetrics().playersSignedIn--;
        if (auto u = sessionOfUser.find(p.account.userId); u != sessionOfUser.end() && u->second == session)
            sessionOfUser.erase(u);
    }
    players.erase(it);
}

void Lobby::HandleMessage(SessionId session, const Pexa::BaseMessage& message) {
    auto it = players.find(session);
    if (it == players.end()) return;
    Player& p = *it->second;
    if (Is<Pexa::SignInRequest>(message)) return HandleSignIn(p, message);
    if (!p.signedIn) return Refuse(p, "any", "not signed in");
    if (p.elsewhere && peers) return peers->Forward(p, message);

    if (Is<Pexa::MatchRoomRequest>(message)) return HandleMatch(p);
    if (Is<Pexa::LeaveRoomRequest>(message)) return HandleLeave(p);
    if (Is<Pexa::SwitchOpponentRequest>(message)) return HandleSwitch(p);
    if (Is<Pexa::InviteJoinRoomRequest>(message)) return HandleInvite(p);
    if (auto* m = As<Pexa::AnswerJoinRoomRequest>(message)) return HandleAnswerInvite(p, m->RequestCode);

    Room* room = RoomOf(p);
    if (!room) return Refuse(p, "game", "not in a room");
    const int seat = room->SeatOf(p);
    Player* opponent = room->At(1 - seat);

    if (auto* m = As<Pexa::TurnRequest>(message)) return room->Turn(seat, m->TurnX, m->TurnY);
    if (auto* m = As<Pexa::ReadyRequest>(message)) return room->Ready(seat, m->BlockedRule == 1);
    if (Is<Pexa::LoseRequest>(message)) return room->Resign(seat);
    if (Is<Pexa::DrawRequest>(message)) return room->AskDraw(seat);
    if (auto* m = As<Pexa::DrawConfirmRequest>(message)) return room->AnswerDraw(seat, m->RequestCode);
    if (Is<Pexa::UndoRequest>(message)) return room->AskUndo(seat);
    if (auto* m = As<Pexa::UndoConfirmRequest>(message)) return room->AnswerUndo(seat, m->RequestCode);
    if (auto* m = As<Pexa::ChatRequest>(message)) {
        if (!opponent) return Refuse(p, "chat", "no opponent");
        if (m->Message.empty()) return Refuse(p, "chat", "empty text");
        if (!TakeChatSlot(p)) return Refuse(p, "chat", "over the chat rate");
        Pexa::ChatResponse r;
        r.ResponseCode = m->RequestCode;
        r.FromUserId = p.account.userId;
        r.Message = CutUtf8(m->Message, size_t(settings.maxChatBytes));
        return Send(*opponent, r);
    }
    if (auto* m = As<Pexa::EmojiChatRequest>(message)) {
        if (!opponent) return Refuse(p, "emoji", "no opponent");
        if (!TakeChatSlot(p)) return Refuse(p, "emoji", "over the chat rate");
        Pexa::EmojiChatResponse r;
        r.ResponseCode = m->RequestCode;
        r.FromUserId = p.account.userId;
        return Send(*opponent, r);
    }
    Refuse(p, "unhandled", "message kind not served");
}

bool Lobby::TakeChatSlot(Player& p) {
    const auto t = now();
    const auto window = std::chrono::seconds(settings.chatWindowSeconds);
    std::erase_if(p.recentChats, [&](GameClock::time_point sent) { return t - sent >= window; });
    if (int(p.recentChats.size()) >= settings.chatBurst) return false;
    p.recentChats.push_back(t);
    return true;
}

void Lobby::HandleSignIn(Player& p, const Pexa::BaseMessage& message) {
    const auto& m = *As<Pexa::SignInRequest>(message);
    if (p.signInPending) return Refuse(p, "sign_in", "sign-in already in progress");
    Pexa::SignInResponse r;
    if (p.signedIn) {
        r.ResponseCode = Pexa::SignInResponse::SUCCESS;
        r.UserId = p.account.userId;
        r.UserName = p.account.userName;
        r.FbId = 0;
        return Send(p, r);
    }
    if (m.Version < settings.minVersion) {
        r.ResponseCode = Pexa::SignInResponse::NEED_UPDATE_VERSION;
        LogInfo("sign_in_refused", {{"session", std::to_string(p.session)},
                                    {"reason", "old version"},
                                    {"version", std::to_string(m.Version)}});
        return Send(p, r);
    }
    if (settings.maintenance) {
        r.ResponseCode = Pexa::SignInResponse::SERVER_MAINTAINING;
        return Send(p, r);
    }
    if (m.DeviceId.empty()) {
        r.ResponseCode = Pexa::SignInResponse::FAIL;
        LogInfo("sign_in_refused", {{"session", std::to_string(p.session)}, {"reason", "no device id"}});
        return Send(p, r);
    }
    GuestProfile profile{m.DeviceId, m.DeviceName, m.Name.empty() ? std::string("Guest") : m.Name,
                         CleanCountry(m.CountryCode), int(m.OS)};
    p.signInPending = true;
    const SessionId session = p.session;
    accounts.FindOrCreateGuest(profile, [this, session](std::optional<Account> account) {
        OnAccountFound(session, std::move(account));
    });
}

void Lobby::OnAccountFound(SessionId session, std::optional<Account> account) {
    auto it = players.find(session);
    if (it == players.end()) return;  // the connection went while storage worked
    Player& p = *it->second;
    p.signInPending = false;
    Pexa::SignInResponse r;
    if (!account) {
        r.ResponseCode = Pexa::SignInResponse::FAIL;
        return Send(p, r);
    }
    // One connection per account: an older one is treated as dropped.
    if (auto u = sessionOfUser.find(account->userId); u != sessionOfUser.end() && u->second != session) {
        auto old = players.find(u->second);
        if (old != players.end()) {
            LogInfo("session_replaced", {{"user", account->userId},
                                         {"old", std::to_string(u->second)},
                                         {"new", std::to_string(session)}});
            auto link = old->second->link;
            Disconnect(u->second);
            link->Close();
        }
    }
    p.account = *account;
    p.signedIn = true;
    sessionOfUser[p.account.userId] = session;
    ServerMetrics().playersSignedIn++;
    r.ResponseCode = Pexa::SignInResponse::SUCCESS;
    r.FbId = 0;
    r.UserId = p.account.userId;
    r.UserName = p.account.userName;
    Send(p, r);
    if (peers) peers->SignedIn(p);
    LogDebug("signed_in", {{"session", std::to_string(session)}, {"user", p.account.userId}});
}

Room& Lobby::NewRoom() {
    const RoomId id = nextRoomId++;
    auto& slot = rooms[id];
    slot = std::make_unique<Room>(
        id, static_cast<RoomHost&>(*this),
        RoomRules{settings.moveSeconds, settings.maxDrawRequestsPerGame, settings.maxUndoRequestsPerGame});
    ServerMetrics().rooms++;
    return *slot;
}

void Lobby::MarkWaiting(Room& room) {
    if (waitingSerial.count(room.Id())) return;
    const uint64_t serial = nextWaitSerial++;
    waiting[serial] = {room.Id(), now()};
    waitingSerial[room.Id()] = serial;
    if (peers) peers->RoomWaiting(room);
}

void Lobby::Unwait(RoomId room) {
    auto w = waitingSerial.find(room);
    if (w == waitingSerial.end()) return;
    waiting.erase(w->second);
    waitingSerial.erase(w);
    if (peers) peers->RoomNotWaiting(room);
}

void Lobby::SendMatch(Player& to, const Room& room, int code) {
    const int seat = room.SeatOf(to);
    Pexa::MatchRoomResponse r;
    r.ResponseCode = code;
    r.MeChess = Room::ColourOf(seat);
    r.BlockedRule = room.BlockedRule() ? 1 : 0;
    if (Player* other = room.At(1 - seat)) {
        r.OpponentReady = room.IsReady(1 - seat) ? 1 : 0;
        r.OpponentName = other->account.userName;
        r.OpponentId = other->account.userId;
        r.OpponentCountryCode = other->account.countryCode;
        r.OpponentFbId = other->account.fbId;
    }
    Send(to, r);
}

void Lobby::Join(Player& p, Room& room, int matchCode) {
    Unwait(room.Id());
    room.Seat(p);
    p.invitations.clear();  // invitations go only to players outside rooms
    if (room.PlayerCount() == 1) {
        MarkWaiting(room);
        SendMatch(p, room, Pexa::MatchRoomResponse::WAIT_TO_MATCH);
        return;
    }
    SendMatch(*room.At(0), room, matchCode);
    SendMatch(*room.At(1), room, matchCode);
}

void Lobby::HandleMatch(Player& p, RoomId exclude) {
    if (Room* room = RoomOf(p)) {
        if (room->PlayerCount() == 1) return SendMatch(p, *room, Pexa::MatchRoomResponse::WAIT_TO_MATCH);
        return Refuse(p, "match", "already has an opponent");
    }
    for (const auto& [serial, w] : waiting) {
        if (w.room == exclude) continue;
        Room& room = *rooms.at(w.room);
        assert(room.PlayerCount() == 1 && "waiting rooms hold exactly one player");
        return Join(p, room, Pexa::MatchRoomResponse::MATCHED_OPPONENT);
    }
    if (peers && !p.remote && peers->FindOpponent(p, exclude)) return;
    Join(p, NewRoom(), Pexa::MatchRoomResponse::MATCHED_OPPONENT);
}

void Lobby::LeaveRoom(Player& p, bool dropped, bool tellLeaver) {
    Room* room = RoomOf(p);
    assert(room && "LeaveRoom needs a room");
    const int seat = room->SeatOf(p);
    Player* other = room->At(1 - seat);
    Pexa::LeaveRoomResponse left;
    left.ResponseCode = 1;
    left.UserUd = p.account.userId;
    if (tellLeaver) Send(p, left);
    room->Unseat(seat);  // records a game in progress as lost by p
    if (other && other->computer) {
        // A computer opponent never waits for a next player: it goes with p.
        RemoveComputer(*other);
        return;
    }
    if (other) {
        if (dropped) {
            Pexa::DisconnectMessage d;
            d.userId = p.account.userId;
            Send(*other, d);
        } else {
            Send(*other, left);
        }
        MarkWaiting(*room);
        return;
    }
    Unwait(room->Id());
    rooms.erase(room->Id());
    ServerMetrics().rooms--;
}

void Lobby::HandleLeave(Player& p) {
    if (!p.room) {
        // Not in a room (any more): still confirm, so the client returns to its menu.
        Pexa::LeaveRoomResponse left;
        left.ResponseCode = 1;
        left.UserUd = p.account.userId;
        return Send(p, left);
    }
    LeaveRoom(p, false, true);
}

void Lobby::HandleSwitch(Player& p) {
    Room* room = RoomOf(p);
    if (!room) return Refuse(p, "switch", "not in a room");
    if (room->IsRunning()) return Refuse(p, "switch", "game running");
    const RoomId old = room->Id();
    LeaveRoom(p, false, false);
    HandleMatch(p, old);
}

void Lobby::HandleInvite(Player& p) {
    Room* room = RoomOf(p);
    if (!room || room->PlayerCount() != 1) return Refuse(p, "invite", "not waiting alone in a room");
    const auto t = now();
    if (p.hasInvited && t - p.lastInvite < std::chrono::seconds(settings.inviteIntervalSeconds))
        return Refuse(p, "invite", "invited too recently");
    p.hasInvited = true;
    p.lastInvite = t;
    Pexa::InviteJoinRoomResponse r;
    r.ResponseCode = 1;
    r.InviterName = p.account.userName;
    auto frame = std::make_shared<const std::vector<uint8_t>>(EncodeServerFrame(r, settings.payloadKey));
    for (auto& [session, other] : players) {
        if (other.get() == &p || !other->signedIn || other->room || other->elsewhere || other->remote)
            continue;
        if (other->invitations.size() >= MAX_PENDING_INVITATIONS)
            other->invitations.erase(other->invitations.begin());
        other->invitations.push_back({p.session, room->Id(), {}});
        other->link->Send(frame);
        ServerMetrics().framesSent++;
    }
    if (peers) peers->Invited(p, room->Id());
}

void Lobby::HandleAnswerInvite(Player& p, int code) {
    if (p.invitations.empty()) return Refuse(p, "answer_invite", "no invitation to answer");
    const Invitation invitation = p.invitations.front();
    p.invitations.erase(p.invitations.begin());
    if (code != Pexa::AnswerJoinRoomRequest::AGREE) return;
    if (!invitation.process.empty()) {
        if (peers) peers->AnswerInvitation(p, invitation);
        return;
    }

    auto inviter = players.find(invitation.inviter);
    auto roomIt = rooms.find(invitation.room);
    Room* own = RoomOf(p);
    const bool inviterWaits = inviter != players.end() && roomIt != rooms.end() &&
                              inviter->second->room == invitation.room && roomIt->second->PlayerCount() == 1;
    const bool free = !own || (own->PlayerCount() == 1 && own->Id() != invitation.room);
    if (!inviterWaits || !free) {
        Pexa::AnswerJoinRoomResponse r;
        r.ResponseCode = Pexa::AnswerJoinRoomResponse::FAIL;
        return Send(p, r);
    }
    if (own) LeaveRoom(p, false, false);  // alone there: nobody to tell
    Join(p, *roomIt->second, Pexa::MatchRoomResponse::INVITATION_COMPLETE);
}

void Lobby::WaitHere(SessionId session) {
    auto it = players.find(session);
    if (it == players.end()) return;
    Player& p = *it->second;
    if (p.room || p.elsewhere) return;  // matched or moved meanwhile
    Join(p, NewRoom(), Pexa::MatchRoomResponse::MATCHED_OPPONENT);
}

void Lobby::AdoptRemote(SessionId proxy, std::shared_ptr<PlayerLink> link, const Account& account) {
    auto p = std::make_unique<Player>();
    p->session = proxy;
    p->link = std::move(link);
    p->signedIn = true;
    p->remote = true;
    p->account = account;
    players[proxy] = std::move(p);
}

bool Lobby::JoinWaiting(SessionId session, RoomId room, int matchCode, SessionId inviter,
                        const std::function<void()>& beforeJoin) {
    auto it = players.find(session);
    auto roomIt = rooms.find(room);
    if (it == players.end() || roomIt == rooms.end() || !waitingSerial.count(room)) return false;
    Room& r = *roomIt->second;
    Player& p = *it->second;
    if (r.PlayerCount() != 1 || p.room) return false;
    if (inviter != 0 && (!r.At(0) || r.At(0)->session != inviter) &&
        (!r.At(1) || r.At(1)->session != inviter))
        return false;
    beforeJoin();
    Join(p, r, matchCode);
    return true;
}

void Lobby::MovedElsewhere(SessionId session) {
    auto it = players.find(session);
    if (it == players.end()) return;
    Player& p = *it->second;
    if (p.room) LeaveRoom(p, false, false);
    p.invitations.clear();
    p.elsewhere = true;
}

void Lobby::BackHere(SessionId session) {
    if (auto it = players.find(session); it != players.end()) it->second->elsewhere = false;
}

void Lobby::RemoteRoomLost(SessionId session, const std::string& opponentId) {
    auto it = players.find(session);
    if (it == players.end() || !it->second->elsewhere) return;
    Player& p = *it->second;
    p.elsewhere = false;
    if (!opponentId.empty()) {  // alone over there: nothing to tell
        Pexa::DisconnectMessage d;
        d.userId = opponentId;
        Send(p, d);
    }
    // As when an opponent drops: the player goes on waiting, here now.
    Room& room = NewRoom();
    room.Seat(p);
    MarkWaiting(room);
}

void Lobby::ReplaceUser(const std::string& userId) {
    auto u = sessionOfUser.find(userId);
    if (u == sessionOfUser.end()) return;
    auto old = players.find(u->second);
    if (old == players.end()) return;
    LogInfo("session_replaced", {{"user", userId}, {"old", std::to_string(u->second)}, {"new", "elsewhere"}});
    auto link = old->second->link;
    Disconnect(u->second);
    link->Close();
}

void Lobby::RemoteInvitation(const Invitation& invitation, const std::string& inviterName) {
    Pexa::InviteJoinRoomResponse r;
    r.ResponseCode = 1;
    r.InviterName = inviterName;
    Frame frame;
    for (auto& [session, other] : players) {
        if (!other->signedIn || other->room || other->elsewhere || other->remote) continue;
        if (!frame)
            frame = std::make_shared<const std::vector<uint8_t>>(EncodeServerFrame(r, settings.payloadKey));
        if (other->invitations.size() >= MAX_PENDING_INVITATIONS)
            other->invitations.erase(other->invitations.begin());
        other->invitations.push_back(invitation);
        other->link->Send(frame);
        ServerMetrics().framesSent++;
    }
}

void Lobby::InvitationFailed(SessionId session) {
    auto it = players.find(session);
    if (it == players.end()) return;
    Pexa::AnswerJoinRoomResponse r;
    r.ResponseCode = Pexa::AnswerJoinRoomResponse::FAIL;
    Send(*it->second, r);
}

void Lobby::Tick() {
    const auto t = now();
    for (auto& [id, room] : rooms) room->Tick(t);
    if (!onWaitedAlone || loneWaitLimit.count() <= 0) return;
    // Oldest first; the callback may seat computers, so collect before calling.
    std::vector<SessionId> due;
    for (const auto& [serial, w] : waiting) {
        if (t - w.since < loneWaitLimit) break;
        const Room& room = *rooms.at(w.room);
        Player* alone = room.At(0) ? room.At(0) : room.At(1);
        if (alone && !alone->computer) due.push_back(alone->session);
    }
    for (SessionId session : due) onWaitedAlone(session);
}

void Lobby::WatchLoneWaits(std::chrono::seconds after, std::function<void(SessionId)> callback) {
    loneWaitLimit = after;
    onWaitedAlone = std::move(callback);
}

bool Lobby::SeatComputer(SessionId player, SessionId computerSession, const Account& account,
                         std::shared_ptr<PlayerLink> link) {
    auto it = players.find(player);
    if (it == players.end() || players.count(computerSession)) return false;
    Room* room = RoomOf(*it->second);
    if (!room || room->PlayerCount() != 1) return false;
    auto c = std::make_unique<Player>();
    c->session = computerSession;
    c->link = std::move(link);
    c->signedIn = true;
    c->computer = true;
    c->account = account;
    Player& seated = *c;
    players[computerSession] = std::move(c);
    Join(seated, *room, Pexa::MatchRoomResponse::MATCHED_OPPONENT);
    return true;
}

void Lobby::RemoveComputer(Player& computer) {
    auto link = computer.link;
    const SessionId session = computer.session;
    if (computer.room) LeaveRoom(computer, false, false);
    players.erase(session);
    link->Close();  // tells the computer's owner that it is gone
}

}  // namespace GomokuServer
