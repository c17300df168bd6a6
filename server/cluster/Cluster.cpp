// Asio does not compile as C++20 unless <utility> comes first: keep this block apart.
#include <utility>

#include <boost/asio.hpp>

#include "server/cluster/Cluster.h"

#include "server/cluster/ClusterWire.h"
#include "server/cluster/RedisClient.h"
#include "server/game/Lobby.h"
#include "server/game/Protocol.h"
#include "server/log/Log.h"
#include "server/net/NoThrow.h"

#include <hiredis/hiredis.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <unordered_map>

namespace GomokuServer {
namespace {

namespace asio = boost::asio;
using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

const std::string WAITING_KEY = "gomoku:waiting";
const std::string ALL_CHANNEL = "gomoku:all";

// A process refreshes its key every beat; one missing for longer than the expiry is dead.
constexpr auto BEAT = std::chrono::milliseconds(500);
constexpr int ALIVE_EXPIRY_MS = 3000;
// After (re)connecting to Redis, peers need time to put their keys back.
constexpr auto LIVENESS_GRACE = std::chrono::seconds(4);
// How long a peer may take to answer a join; then the player waits here.
constexpr auto JOIN_TIMEOUT = std::chrono::seconds(2);
// Redis unreachable this long: games across processes cannot go on.
constexpr auto PEERS_UNREACHABLE_AFTER = std::chrono::seconds(5);
// Every this many beats, waiting rooms whose queue entry went astray (taken by
// a process that then did not answer) are put back.
constexpr uint64_t READVERTISE_BEATS = 10;
// Entries of the waiting queue tried per match request before waiting here.
constexpr int MAX_JOIN_TRIES = 6;
// Stand-ins' sessions, apart from this process's own connections.
constexpr SessionId FIRST_PROXY_SESSION = SessionId(1) << 62;

std::string AliveKey(const std::string& process) {
    return "gomoku:alive:" + process;
}
std::string ChannelOf(const std::string& process) {
    return "gomoku:proc:" + process;
}

std::string NewProcessId() {
    std::random_device rd;
    std::mt19937_64 random((uint64_t(rd()) << 32) ^ rd());
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(random()));
    return text;
}

bool IsServerFrameOf(const std::string& frame, const Pexa::MessageDescriptor& type) {
    const auto& header = *type.header;
    return frame.size() >= 2 && uint8_t(frame[0]) == header.Category && uint8_t(frame[1]) == header.Flag;
}

Json AccountJson(const Account& a) {
    return {{"id", a.userId}, {"name", a.userName}, {"country", a.countryCode}, {"fb", a.fbId}};
}

Account AccountFrom(const Json& j) {
    Account a;
    a.userId = j.value("id", "");
    a.userName = j.value("name", "");
    a.countryCode = j.value("country", "");
    a.fbId = j.value("fb", int64_t(0));
    return a;
}

}  // namespace

struct Cluster::Impl {
    Impl(asio::io_context& io, Lobby& lobby, ResultRecorder& results, const RedisEndpoint& redis,
         std::string key)
        : io(io),
          lobby(lobby),
          results(results),
          payloadKey(std::move(key)),
          me(NewProcessId()),
          commands(io, redis.host, redis.port, "commands"),
          subscriber(io, redis.host, redis.port, "subscriber"),
          beat(io) {}

    // The stand-in here of a player connected to another process.
    struct Proxy {
        std::string home;
        SessionId homeSession = 0;
    };
    // A player of this process seated in a room on another one.
    struct Away {
        std::string process;
        SessionId proxy = 0;
        std::string opponentId;     // empty while waiting alone there
        bool opponentHere = false;  // the opponent is connected to that process
        bool running = false;
        bool blockedRule = false;
        int moves = 0;
        std::string ownId;
    };
    // A player whose join of a room elsewhere is on its way.
    struct Pending {
        bool invitation = false;
        RoomId exclude = 0;
        int tries = 0;
        std::string target;  // the process asked, once asked
        Clock::time_point deadline{};
    };

    // Frames of the lobby for a stand-in go to the player's own process.
    class RemoteLink final : public PlayerLink {
    public:
        RemoteLink(Impl& cluster, std::string home, SessionId homeSession)
            : cluster(cluster), home(std::move(home)), homeSession(homeSession) {}
        void Send(Frame frame) override {
            cluster.Publish(
                home,
                {PeerMessageKind::ToClient, {}, homeSession, 0, std::string(frame->begin(), frame->end())});
        }
        void Close() override { cluster.Publish(home, {PeerMessageKind::Close, {}, homeSession, 0, {}}); }

    private:
        Impl& cluster;
        const std::string home;
        const SessionId homeSession;
    };

    asio::io_context& io;
    Lobby& lobby;
    ResultRecorder& results;
    const std::string payloadKey;
    const std::string me;
    RedisClient commands;
    RedisClient subscriber;
    asio::steady_timer beat;
    bool stopped = false;
    bool leaving = false;
    uint64_t beats = 0;  // shutting down: games cut short now are nobody's loss
    Clock::time_point connectedAt{};
    Clock::time_point lostAt{};  // of the Redis connection

    SessionId nextProxy = FIRST_PROXY_SESSION;
    std::unordered_map<SessionId, Proxy> proxies;
    std::unordered_map<SessionId, Away> aways;
    std::unordered_map<SessionId, Pending> pending;
    std::map<RoomId, std::string> advertised;  // waiting rooms here: their queue entries

    void Start() {
        commands.onConnected = [this] { OnConnected(); };
        commands.onDisconnected = [this] { lostAt = Clock::now(); };
        subscriber.Subscribe({ChannelOf(me), ALL_CHANNEL},
                             [this](const std::string&, const std::string& payload) { OnMessage(payload); });
        commands.Start();
        subscriber.Start();
        LogInfo("cluster_joined", {{"process", me}});
        Beat();
    }

    void OnConnected() {
        // After a reconnect (Redis may have restarted empty) peers need a moment to put
        // their keys back; on the first connection every live peer's key is there.
        if (lostAt != Clock::time_point{}) connectedAt = Clock::now();
        Refresh();
        // Redis may have restarted empty: put this process's waiting rooms back in the queue.
        for (const auto& [room, entry] : advertised) {
            commands.Command({"LREM", WAITING_KEY, "0", entry});
            commands.Command({"RPUSH", WAITING_KEY, entry});
        }
    }

    void Refresh() { commands.Command({"SET", AliveKey(me), "1", "PX", std::to_string(ALIVE_EXPIRY_MS)}); }

    void Beat() {
        ArmTimer(beat, BEAT);
        beat.async_wait([this](boost::system::error_code ec) {
            if (ec || stopped) return;
            if (commands.Connected() && !leaving) {
                Refresh();
                CheckPeers();
                PairWaiters();
                if (++beats % READVERTISE_BEATS == 0) Readvertise();
            }
            if (!commands.Connected() && Clock::now() - lostAt > PEERS_UNREACHABLE_AFTER) CutOffFromPeers();
            ExpireJoins();
            Beat();
        });
    }

    // Peers this process shares a room with; any whose key has gone is dead.
    void CheckPeers() {
        if (Clock::now() - connectedAt < LIVENESS_GRACE) return;
        std::set<std::string> peers;
        for (const auto& [s, proxy] : proxies) peers.insert(proxy.home);
        for (const auto& [s, away] : aways) peers.insert(away.process);
        if (peers.empty()) return;
        std::vector<std::string> args{"MGET"};
        std::vector<std::string> names(peers.begin(), peers.end());
        for (const auto& p : names) args.push_back(AliveKey(p));
        commands.Command(args, [this, names](const redisReply* reply) {
            if (stopped || !reply || reply->type != REDIS_REPLY_ARRAY || reply->elements != names.size())
                return;
            for (size_t i = 0; i < names.size(); ++i)
                if (reply->element[i]->type == REDIS_REPLY_NIL) PeerDied(names[i]);
        });
    }

    void PeerDied(const std::string& process) {
        LogWarn("peer_process_gone", {{"process", process}});
        CutOff([&](const std::string& p) { return p == process; }, true);
    }

    // A peer shutting down: its games with players here end at once, and a game cut
    // short by a shutdown is nobody's loss.
    void PeerLeaving(const std::string& process) {
        LogInfo("peer_process_leaving", {{"process", process}});
        CutOff([&](const std::string& p) { return p == process; }, false);
    }

    // Redis gone for long: no process can reach another. Rooms here drop their
    // stand-ins (recording as for any drop); players seated elsewhere are told
    // their opponent went and wait here, recording nothing, as the room's process
    // records that game itself.
    void CutOffFromPeers() {
        if (proxies.empty() && aways.empty() && pending.empty()) return;
        LogWarn("peers_unreachable", {{"stand_ins", std::to_string(proxies.size())},
                                      {"seated_elsewhere", std::to_string(aways.size())}});
        CutOff([](const std::string&) { return true; }, false, true);
    }

    // `counted`: games cut short count as lost by whoever went (as for a drop); with
    // `roomsCount`, only this process's rooms count them (Redis lost: the room's process records).
    void CutOff(const std::function<bool(const std::string&)>& affected, bool counted,
                bool roomsCount = false) {
        std::vector<SessionId> standIns, away;
        for (const auto& [s, proxy] : proxies)
            if (affected(proxy.home)) standIns.push_back(s);
        for (const auto& [s, a] : aways)
            if (affected(a.process)) away.push_back(s);
        for (SessionId s : standIns) {
            proxies.erase(s);
            // The opponent here gets DisconnectMessage; the result is recorded as for a drop.
            if (counted || roomsCount)
                lobby.Disconnect(s);
            else
                lobby.DisconnectUncounted(s);
        }
        for (SessionId s : away) {
            Away a = aways[s];
            aways.erase(s);
            // The room went with the process: its result is ours to record, unless the
            // opponent was a stand-in too (its own process records nothing either).
            if (counted && a.running && a.opponentHere && !a.opponentId.empty()) {
                GameRecord record;
                record.winnerId = a.ownId;
                record.loserId = a.opponentId;
                record.blockedRule = a.blockedRule;
                record.moves = a.moves;
                record.reason = "leave";
                record.endedAt = std::chrono::duration_cast<std::chrono::seconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count();
                results.RecordGame(record);
            }
            lobby.RemoteRoomLost(s, a.opponentId);
        }
        for (auto it = pending.begin(); it != pending.end();) {
            if (affected(it->second.target)) {
                const SessionId s = it->first;
                const bool invitation = it->second.invitation;
                it = pending.erase(it);
                GiveUp(s, invitation);
            } else {
                ++it;
            }
        }
    }

    void ExpireJoins() {
        const auto now = Clock::now();
        std::vector<std::pair<SessionId, bool>> late;
        for (const auto& [s, p] : pending)
            if (!p.target.empty() && now >= p.deadline) late.push_back({s, p.invitation});
        for (auto [s, invitation] : late) {
            pending.erase(s);
            LogInfo("peer_join_timed_out", {{"session", std::to_string(s)}});
            GiveUp(s, invitation);
        }
    }

    void GiveUp(SessionId s, bool invitation) {
        if (invitation)
            lobby.InvitationFailed(s);
        else
            lobby.WaitHere(s);
    }

    void Publish(const std::string& process, PeerMessage m) {
        m.from = me;
        commands.Command(
            {"PUBLISH", process == ALL_CHANNEL ? ALL_CHANNEL : ChannelOf(process), EncodePeerMessage(m)});
    }

    // --- matching ---

    bool FindOpponent(Player& p, RoomId exclude) {
        if (!commands.Connected()) return false;  // Redis away: match among this process's players
        auto [it, fresh] = pending.try_emplace(p.session);
        if (!fresh) return true;  // already looking
        it->second.exclude = exclude;
        TryNextWaiter(p.session);
        return true;
    }

    void TryNextWaiter(SessionId session) {
        auto it = pending.find(session);
        if (it == pending.end()) return;
        if (++it->second.tries > MAX_JOIN_TRIES) {
            pending.erase(it);
            return lobby.WaitHere(session);
        }
        commands.Command({"LPOP", WAITING_KEY}, [this, session](const redisReply* reply) {
            if (stopped) return;
            if (!pending.count(session)) {
                // The asker went meanwhile: the entry goes back to the head of the queue.
                if (reply && reply->type == REDIS_REPLY_STRING)
                    commands.Command({"LPUSH", WAITING_KEY, std::string(reply->str, reply->len)});
                return;
            }
            if (!reply || reply->type != REDIS_REPLY_STRING) {
                pending.erase(session);  // nobody waits anywhere (or Redis went): wait here
                return lobby.WaitHere(session);
            }
            const std::string entry(reply->str, reply->len);
            const auto space = entry.find(' ');
            if (space == std::string::npos) return TryNextWaiter(session);
            const std::string process = entry.substr(0, space);
            const RoomId room = std::strtoull(entry.c_str() + space + 1, nullptr, 10);
            if (process == me) {
                // One of ours (an excluded room, or one matched meanwhile): back in the queue if it waits.
                if (auto a = advertised.find(room); a != advertised.end())
                    commands.Command({"RPUSH", WAITING_KEY, a->second});
                return TryNextWaiter(session);
            }
            commands.Command(
                {"EXISTS", AliveKey(process)}, [this, session, process, room, entry](const redisReply* r) {
                    if (stopped) return;
                    const bool alive = r && r->type == REDIS_REPLY_INTEGER && r->integer == 1;
                    if (!pending.count(session)) {
                        if (alive) commands.Command({"LPUSH", WAITING_KEY, entry});
                        return;
                    }
                    if (!alive) return TryNextWaiter(session);  // a dead process's room: dropped
                    AskToJoin(session, process, room, Pexa::MatchRoomResponse::MATCHED_OPPONENT, 0);
                });
        });
    }

    // Two players who asked at the same moment on two processes may both end up
    // waiting, each having found the queue empty. The newer of them joins the older:
    // only a process whose own entry comes after another's acts, so they never cross.
    void PairWaiters() {
        if (advertised.empty()) return;
        commands.Command({"LRANGE", WAITING_KEY, "0", "99"}, [this](const redisReply* reply) {
            if (stopped || !reply || reply->type != REDIS_REPLY_ARRAY || reply->elements < 2) return;
            const redisReply* oldest = reply->element[0];
            if (oldest->type != REDIS_REPLY_STRING) return;
            const std::string target(oldest->str, oldest->len);
            const auto space = target.find(' ');
            if (space == std::string::npos || target.compare(0, space, me) == 0) return;
            for (size_t i = 1; i < reply->elements; ++i) {
                const redisReply* e = reply->element[i];
                if (e->type != REDIS_REPLY_STRING) continue;
                const std::string entry(e->str, e->len);
                if (entry.compare(0, me.size() + 1, me + " ") != 0) continue;
                const Room* room = lobby.FindRoom(std::strtoull(entry.c_str() + me.size() + 1, nullptr, 10));
                if (!room || room->PlayerCount() != 1 || !advertised.count(room->Id())) continue;
                const Player* waiter = room->At(0) ? room->At(0) : room->At(1);
                if (waiter->remote || pending.count(waiter->session)) continue;
                return ClaimOlder(waiter->session, target);
            }
        });
    }

    void ClaimOlder(SessionId session, const std::string& entry) {
        // LREM is atomic: of several processes reaching for the same entry, one gets it.
        commands.Command({"LREM", WAITING_KEY, "1", entry}, [this, session, entry](const redisReply* r) {
            if (stopped || !r || r->type != REDIS_REPLY_INTEGER || r->integer != 1) return;
            const Player* p = lobby.FindPlayer(session);
            if (!p || pending.count(session)) return;
            pending[session].tries = MAX_JOIN_TRIES;  // one try: it waits here already
            const auto space = entry.find(' ');
            AskToJoin(session, entry.substr(0, space), std::strtoull(entry.c_str() + space + 1, nullptr, 10),
                      Pexa::MatchRoomResponse::MATCHED_OPPONENT, 0);
        });
    }

    void Readvertise() {
        for (const auto& [room, entry] : advertised)
            commands.Command({"LPOS", WAITING_KEY, entry},
                             [this, room = room, entry = entry](const redisReply* r) {
                                 if (stopped || !r || r->type != REDIS_REPLY_NIL || !advertised.count(room))
                                     return;
                                 commands.Command({"RPUSH", WAITING_KEY, entry});
                             });
    }

    void AskToJoin(SessionId session, const std::string& process, RoomId room, int code, SessionId inviter) {
        const Player* p = lobby.FindPlayer(session);
        auto it = pending.find(session);
        if (!p || it == pending.end()) return;
        it->second.target = process;
        it->second.deadline = Clock::now() + JOIN_TIMEOUT;
        Json body{{"code", code}, {"inviter", inviter}, {"account", AccountJson(p->account)}};
        Publish(process, {PeerMessageKind::Join, {}, session, room, body.dump()});
    }

    void RoomWaiting(const Room& room) {
        const std::string entry = me + " " + std::to_string(room.Id());
        advertised[room.Id()] = entry;
        commands.Command({"RPUSH", WAITING_KEY, entry});
        TellState(room);
    }

    void RoomNotWaiting(RoomId room) {
        auto it = advertised.find(room);
        if (it == advertised.end()) return;
        commands.Command({"LREM", WAITING_KEY, "0", it->second});
        advertised.erase(it);
        // The room is being filled (or closed): tell a stand-in's process who sits with it, once seated.
        asio::post(io, [this, room] {
            if (const Room* r = lobby.FindRoom(room); r && !stopped) TellState(*r);
        });
    }

    // A stand-in's process keeps what it needs should this process die: the opponent and the game.
    void TellState(const Room& room) {
        for (int seat = 0; seat < 2; ++seat) {
            const Player* p = room.At(seat);
            if (!p || !p->remote) continue;
            auto proxy = proxies.find(p->session);
            if (proxy == proxies.end()) continue;
            const Player* other = room.At(1 - seat);
            Json body{{"running", room.IsRunning()},
                      {"blocked", room.BlockedRule()},
                      {"opponent", other ? other->account.userId : ""},
                      {"opponentHere", other && !other->remote}};
            Publish(proxy->second.home,
                    {PeerMessageKind::State, {}, proxy->second.homeSession, 0, body.dump()});
        }
    }

    // --- invitations and sign-ins ---

    void Invited(const Player& p, RoomId room) {
        Publish(ALL_CHANNEL, {PeerMessageKind::Invite, {}, p.session, room, p.account.userName});
    }

    void AnswerInvitation(Player& p, const Invitation& invitation) {
        if (!commands.Connected() || pending.count(p.session)) return lobby.InvitationFailed(p.session);
        pending[p.session].invitation = true;
        AskToJoin(p.session, invitation.process, invitation.room,
                  Pexa::MatchRoomResponse::INVITATION_COMPLETE, invitation.inviter);
    }

    void SignedIn(const Player& p) {
        Publish(ALL_CHANNEL, {PeerMessageKind::SignedIn, {}, 0, 0, p.account.userId});
    }

    // --- the relay ---

    void Forward(Player& p, const Pexa::BaseMessage& message) {
        auto it = aways.find(p.session);
        if (it == aways.end()) return;
        auto frame = Pexa::EncodeFrame(message, payloadKey);
        Publish(
            it->second.process,
            {PeerMessageKind::FromClient, {}, it->second.proxy, 0, std::string(frame.begin(), frame.end())});
    }

    void Disconnected(const Player& p) {
        pending.erase(p.session);
        if (auto a = aways.find(p.session); a != aways.end()) {
            Publish(a->second.process,
                    {PeerMessageKind::Gone, {}, a->second.proxy, 0, leaving ? "shutdown" : ""});
            aways.erase(a);
        }
        proxies.erase(p.session);
    }

    void OnMessage(const std::string& payload) {
        if (stopped) return;
        auto m = DecodePeerMessage(payload);
        if (!m) return LogWarn("peer_message_dropped", {{"bytes", std::to_string(payload.size())}});
        if (m->from == me) return;  // our own broadcasts
        // A handler must not throw (it would end the game thread's loop): a JSON body
        // of the wrong shape is dropped with a log line.
        try {
            Dispatch(*m);
        } catch (const std::exception& e) {
            LogWarn("peer_message_dropped", {{"from", m->from}, {"error", e.what()}});
        }
    }

    void Dispatch(const PeerMessage& message) {
        const PeerMessage* m = &message;
        switch (m->kind) {
            case PeerMessageKind::Join:
                return OnJoin(*m);
            case PeerMessageKind::Joined:
                return OnJoined(*m);
            case PeerMessageKind::Refused:
                return OnRefused(*m);
            case PeerMessageKind::ToClient:
                return OnToClient(*m);
            case PeerMessageKind::FromClient:
                return OnFromClient(*m);
            case PeerMessageKind::Gone:
                if (!proxies.erase(m->a)) return;
                if (m->body == "shutdown") return lobby.DisconnectUncounted(m->a);
                return lobby.Disconnect(m->a);
            case PeerMessageKind::Released:
                if (aways.erase(m->a)) lobby.BackHere(m->a);
                return;
            case PeerMessageKind::State:
                return OnState(*m);
            case PeerMessageKind::Close:
                if (const Player* p = lobby.FindPlayer(m->a)) p->link->Close();
                return;
            case PeerMessageKind::SignedIn:
                return lobby.ReplaceUser(m->body);
            case PeerMessageKind::Invite:
                return lobby.RemoteInvitation({m->a, m->b, m->from}, m->body);
            case PeerMessageKind::Leaving:
                return PeerLeaving(m->from);
        }
    }

    void OnJoin(const PeerMessage& m) {
        const Json body = Json::parse(m.body, nullptr, false);
        if (body.is_discarded() || !body.contains("account"))
            return Publish(m.from, {PeerMessageKind::Refused, {}, m.a, 0, {}});
        const SessionId proxy = nextProxy++;
        proxies[proxy] = {m.from, m.a};
        lobby.AdoptRemote(proxy, std::make_shared<RemoteLink>(*this, m.from, m.a),
                          AccountFrom(body["account"]));
        const Room* room = lobby.FindRoom(RoomId(m.b));
        const Player* waiter = room ? (room->At(0) ? room->At(0) : room->At(1)) : nullptr;
        Json joined{{"opponent", waiter ? waiter->account.userId : ""},
                    {"opponentHere", waiter && !waiter->remote}};
        // Joined travels before the match frames the join sends, on the same channel.
        const bool seated = lobby.JoinWaiting(
            proxy, RoomId(m.b), body.value("code", int(Pexa::MatchRoomResponse::MATCHED_OPPONENT)),
            body.value("inviter", SessionId(0)), [&] {
                Publish(m.from, {PeerMessageKind::Joined, {}, m.a, proxy, joined.dump()});
            });
        if (seated) return;
        proxies.erase(proxy);
        lobby.Disconnect(proxy);
        Publish(m.from, {PeerMessageKind::Refused, {}, m.a, 0, {}});
    }

    void OnJoined(const PeerMessage& m) {
        auto it = pending.find(m.a);
        const Player* p = lobby.FindPlayer(m.a);
        if (it == pending.end() || !p || p->elsewhere) {
            // Gone (or given up) meanwhile: the room over there must not keep a stand-in.
            if (it != pending.end()) pending.erase(it);
            return Publish(m.from, {PeerMessageKind::Gone, {}, m.b, 0, {}});
        }
        pending.erase(it);
        if (const Room* own = p->room ? lobby.FindRoom(p->room) : nullptr; own && own->PlayerCount() == 2) {
            // Matched here meanwhile: that game wins, the seat over there is given back.
            return Publish(m.from, {PeerMessageKind::Gone, {}, m.b, 0, {}});
        }
        const Json body = Json::parse(m.body, nullptr, false);
        Away a;
        a.process = m.from;
        a.proxy = m.b;
        a.ownId = p->account.userId;
        if (!body.is_discarded()) {
            a.opponentId = body.value("opponent", "");
            a.opponentHere = body.value("opponentHere", false);
        }
        lobby.MovedElsewhere(m.a);
        aways[m.a] = a;
    }

    void OnRefused(const PeerMessage& m) {
        auto it = pending.find(m.a);
        if (it == pending.end()) return;
        if (it->second.invitation) {
            pending.erase(it);
            return lobby.InvitationFailed(m.a);
        }
        it->second.target.clear();
        TryNextWaiter(m.a);
    }

    void OnToClient(const PeerMessage& m) {
        const Player* p = lobby.FindPlayer(m.a);
        if (!p) return;
        if (auto a = aways.find(m.a);
            a != aways.end() && a->second.running && IsServerFrameOf(m.body, Pexa::TurnResponse::DESCRIPTOR))
            a->second.moves++;
        p->link->Send(std::make_shared<const std::vector<uint8_t>>(m.body.begin(), m.body.end()));
    }

    void OnFromClient(const PeerMessage& m) {
        if (!proxies.count(m.a)) return;
        auto decoded = DecodeClientFrame(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(m.body.data()), m.body.size()),
            payloadKey);
        if (!decoded.message) return;
        lobby.HandleMessage(m.a, *decoded.message);
        // Out of every room (it left): the stand-in's work is done, the player is back home.
        const Player* p = lobby.FindPlayer(m.a);
        auto proxy = proxies.find(m.a);
        if (!p || p->room != 0 || proxy == proxies.end()) return;
        const Proxy home = proxy->second;
        proxies.erase(proxy);
        lobby.Disconnect(m.a);
        Publish(home.home, {PeerMessageKind::Released, {}, home.homeSession, 0, {}});
    }

    void OnState(const PeerMessage& m) {
        auto a = aways.find(m.a);
        if (a == aways.end()) return;
        const Json body = Json::parse(m.body, nullptr, false);
        if (body.is_discarded()) return;
        const bool running = body.value("running", false);
        if (running && !a->second.running) a->second.moves = 0;
        a->second.running = running;
        a->second.blockedRule = body.value("blocked", false);
        a->second.opponentId = body.value("opponent", "");
        a->second.opponentHere = body.value("opponentHere", false);
    }

    void GameChanged(const Room& room) { TellState(room); }

    void Leave() {
        leaving = true;
        if (!commands.Connected()) return;
        Publish(ALL_CHANNEL, {PeerMessageKind::Leaving, {}, 0, 0, {}});
        for (const auto& [room, entry] : advertised) commands.Command({"LREM", WAITING_KEY, "0", entry});
        commands.Command({"DEL", AliveKey(me)});
    }

    void Stop() {
        if (stopped) return;
        stopped = true;
        // The last frames and goodbyes of a shutdown may still sit in the client's buffer.
        commands.Flush(std::chrono::milliseconds(500));
        CancelTimer(beat);
        subscriber.Stop();
        commands.Stop();
    }
};

Cluster::Cluster(asio::io_context& io, Lobby& lobby, ResultRecorder& results, const RedisEndpoint& redis,
                 std::string payloadKey)
    : impl(std::make_unique<Impl>(io, lobby, results, redis, std::move(payloadKey))) {}

Cluster::~Cluster() {
    impl->Stop();
}

void Cluster::Start() {
    impl->Start();
}
void Cluster::Leave() {
    impl->Leave();
}
void Cluster::Stop() {
    impl->Stop();
}
const std::string& Cluster::ProcessId() const {
    return impl->me;
}
bool Cluster::FindOpponent(Player& p, RoomId exclude) {
    return impl->FindOpponent(p, exclude);
}
void Cluster::RoomWaiting(const Room& room) {
    impl->RoomWaiting(room);
}
void Cluster::RoomNotWaiting(RoomId room) {
    impl->RoomNotWaiting(room);
}
void Cluster::Invited(const Player& p, RoomId room) {
    impl->Invited(p, room);
}
void Cluster::AnswerInvitation(Player& p, const Invitation& invitation) {
    impl->AnswerInvitation(p, invitation);
}
void Cluster::SignedIn(const Player& p) {
    impl->SignedIn(p);
}
void Cluster::Forward(Player& p, const Pexa::BaseMessage& message) {
    impl->Forward(p, message);
}
void Cluster::Disconnected(const Player& p) {
    impl->Disconnected(p);
}
void Cluster::GameChanged(const Room& room) {
    impl->GameChanged(room);
}

}  // namespace GomokuServer
