// The fleet: many protocol clients on a few threads, one io_context each.
// Each client frames its WebSocket itself (ClientFrames.h) over a bare socket:
// a load generator that spends less per message than the server it measures.
// Asio does not compile as C++20 unless <utility> comes first: keep this block apart.
#include <utility>

#include <boost/asio.hpp>

#include "tools/gomoku-bot/Fleet.h"

#include "net/FrameCodec.h"
#include "online/messages/Catalogue.h"
#include "online/messages/Messages.h"
#include "server/net/ReadableSocket.h"  // header-only: the server's syscall-free wait for input
#include "tools/gomoku-bot/ClientFrames.h"
#include "tools/gomoku-bot/MovePicker.h"
#include "tools/gomoku-bot/Stats.h"

#include <netinet/in.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

namespace GomokuBot {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

enum class Role { Player, Holder, Ranker, Flooder, SlowReader };

struct Counters {
    int64_t connected = 0, signedIn = 0, closed = 0, failed = 0;
    int64_t gamesEnded = 0, wins = 0, draws = 0, timeouts = 0, blockedGames = 0;
    int64_t ownMovesEchoed = 0, movesSeen = 0, repliesReceived = 0, framesFlooded = 0, finishedPlayers = 0;
    LatencySamples moveLatency, replyLatency;
    LatencySamples crossLatency;  // own moves of players whose room is on another process
};

class Bot;

struct Shared {
    const BotOptions& options;
    Clock::time_point start, measureFrom, measureUntil;
    std::atomic<bool> stopping{false};
    // With several ports: whose turn it is to ask for a match, and every bot by index.
    std::atomic<int> matchTurn{0};
    std::vector<Bot*> byIndex;
};

struct Worker {
    asio::io_context io;
    Counters counters;
    std::vector<std::shared_ptr<Bot>> bots;
};

class Bot : public std::enable_shared_from_this<Bot> {
public:
    Bot(Worker& worker, Shared& shared, int index, Role role)
        : worker(worker),
          shared(shared),
          o(shared.options),
          index(index),
          role(role),
          socket(tcp::socket(worker.io)),
          timer(worker.io),
          picker(o.level, uint32_t(o.seed * 7919 + index)) {}

    void Start() {
        boost::system::error_code ec;
        socket.open(tcp::v4(), ec);
        if (ec) return Failed("open", ec);
        // Many client connections: pick the port at connect time, from several
        // loopback source addresses, or connecting slows to a crawl.
        int one = 1;
        setsockopt(socket.native_handle(), IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &one, sizeof one);
        if (role == Role::SlowReader) socket.set_option(asio::socket_base::receive_buffer_size(2048), ec);
        socket.set_option(tcp::no_delay(true), ec);
        const std::string source = "127.0.0." + std::to_string(2 + index % o.sourceAddresses);
        socket.bind(tcp::endpoint(asio::ip::make_address(source), 0), ec);
        if (ec) return Failed("bind", ec);
        tcp::endpoint server(asio::ip::make_address(o.host), uint16_t(PortOf(index)));
        socket.async_connect(
            server, [self = shared_from_this()](boost::system::error_code e) { self->OnConnect(e); });
    }

    int PortOf(int i) const {
        if (o.ports.empty()) return o.port;
        return o.ports[size_t((i / 2 + i % 2) % int(o.ports.size()))];
    }
    bool Spanning() const { return o.ports.size() > 1 && role == Role::Player; }

    // Spanning pairs ask one at a time: the first of a pair waits alone on its
    // process, then the second, on another process, finds nobody waiting on its own.
    void YourTurn() {
        if (signedIn && !matchAsked) AskMatch();
    }
    void AskMatch() {
        matchAsked = true;
        Pexa::MatchRoomRequest match;
        match.RequestCode = 1991;
        Send(match);
    }
    void PassTurn() {
        if (turnPassed) return;
        turnPassed = true;
        const int next = ++shared.matchTurn;
        if (next < o.connections) {
            Bot* bot = shared.byIndex[size_t(next)];
            asio::post(bot->worker.io, [bot] { bot->YourTurn(); });
        }
    }

    void OnReadable(boost::system::error_code ec) {
        if (ec) return Closed();
        StartRead();
    }

    void Stop() {
        boost::system::error_code ec;
        timer.cancel();
        socket.close(ec);
    }

private:
    void Failed(const char* where, const boost::system::error_code& ec) {
        ++worker.counters.failed;
        if (worker.counters.failed <= 5)
            std::fprintf(stderr, "bot %d: %s: %s\n", index, where, ec.message().c_str());
    }

    void OnConnect(boost::system::error_code ec) {
        if (ec) return Failed("connect", ec);
        request = "GET " + o.path + " HTTP/1.1\r\nHost: " + o.host + ":" + std::to_string(PortOf(index)) +
                  "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                  "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
        asio::async_write(socket, asio::buffer(request),
                          [self = shared_from_this()](boost::system::error_code e, size_t) {
                              if (e) return self->Failed("handshake", e);
                              self->request.clear();
                              self->ReadUpgrade();
                          });
    }

    // Reads the server's answer up to its blank line; what follows is frames.
    void ReadUpgrade() {
        if (in.size() < inFilled + 512) in.resize(inFilled + 512);
        socket.async_read_some(asio::buffer(in.data() + inFilled, in.size() - inFilled),
                               [self = shared_from_this()](boost::system::error_code ec, size_t n) {
                                   if (ec) return self->Failed("handshake", ec);
                                   self->inFilled += n;
                                   const std::string_view got(reinterpret_cast<const char*>(self->in.data()),
                                                              self->inFilled);
                                   const size_t end = got.find("\r\n\r\n");
                                   if (end == std::string_view::npos) {
                                       if (self->inFilled > 8192) return self->Failed("handshake", {});
                                       return self->ReadUpgrade();
                                   }
                                   if (got.substr(0, 12) != "HTTP/1.1 101")
                                       return self->Failed("handshake", {});
                                   const size_t rest = self->inFilled - (end + 4);
                                   std::memmove(self->in.data(), self->in.data() + end + 4, rest);
                                   self->inFilled = rest;
                                   boost::system::error_code nb;
                                   self->socket.non_blocking(true, nb);  // reads tried at once never wait
                                   self->OnHandshake();
                               });
    }

    void OnHandshake() {
        ++worker.counters.connected;
        if (role == Role::Flooder) return Flood();
        if (role == Role::SlowReader) {
            // Asks and asks and never reads: the server must cut it off.
            for (int i = 0; i < 20000; ++i) SendText("leaderboard?type=7");
            return;
        }
        if (role == Role::Ranker) {
            StartRead();
            return ScheduleRanking();
        }
        Pexa::SignInRequest r;
        r.RequestCode = Pexa::SignInRequest::SIGN_TYPE_GUEST;
        r.Version = 16777217;
        r.OS = 5;
        r.DeviceId = o.deviceTag + "-" + std::to_string(o.seed) + "-" + std::to_string(index);
        r.DeviceName = "gomoku-bot";
        r.Name = "Bot" + std::to_string(index);
        r.CountryCode = "VN";
        Send(r);
        StartRead();
    }

    // ---- sending: one write in flight; frames queued meanwhile leave together ----
    void Send(const Pexa::BaseMessage& m) {
        const auto bytes = Pexa::EncodeFrame(m, o.key);
        Queue(ClientOpcode::Binary, bytes);
    }
    void SendText(const std::string& text) {
        Queue(ClientOpcode::Text,
              std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    }
    void Queue(ClientOpcode opcode, std::span<const uint8_t> payload) {
        AppendClientFrame(out, opcode, payload, Mask());
        if (!writing) DoWrite();
    }
    uint32_t Mask() const { return 0x9E3779B9u * uint32_t(index + 1); }
    void DoWrite() {
        writing = true;
        sending.swap(out);
        out.clear();
        asio::async_write(socket, asio::buffer(sending),
                          [self = shared_from_this()](boost::system::error_code ec, size_t) {
                              self->writing = false;
                              self->sending.clear();
                              if (ec) {
                                  self->out.clear();
                                  return;
                              }
                              if (!self->out.empty()) self->DoWrite();
                          });
    }

    void Flood() {
        if (sending.empty()) {
            static const uint8_t FRAME[] = {3, 2, 0, 0, 7, 7};
            AppendClientFrame(sending, ClientOpcode::Binary, FRAME, Mask());
        }
        asio::async_write(socket, asio::buffer(sending),
                          [self = shared_from_this()](boost::system::error_code ec, size_t) {
                              if (ec) {
                                  ++self->worker.counters.closed;
                                  return;
                              }
                              ++self->worker.counters.framesFlooded;
                              if (!self->shared.stopping) self->Flood();
                          });
    }

    // ---- reading: every whole frame of a read is handled where it landed ----
    // Reads until a read comes back short (the kernel held nothing more), then
    // waits for the next arrival at no syscall's cost.
    void StartRead() {
        if (!HandleInput()) return;
        for (;;) {
            if (in.size() < inFilled + 512) in.resize(std::max(in.size() * 2, inFilled + 512));
            boost::system::error_code ec;
            const size_t room = in.size() - inFilled;
            const size_t n = socket.read_some(asio::buffer(in.data() + inFilled, room), ec);
            if (ec == asio::error::would_block || ec == asio::error::try_again) break;
            if (ec) return Closed();
            inFilled += n;
            if (!HandleInput()) return;
            if (n < room) break;
        }
        socket.WaitReadable(readable, shared_from_this());
    }

    void Closed() {
        if (!shared.stopping) ++worker.counters.closed;
        timer.cancel();
        boost::system::error_code ignored;
        socket.close(ignored);
    }

    // False once nothing more is to be read.
    bool HandleInput() {
        size_t at = 0;
        const auto now = Clock::now();
        while (!done) {
            ServerFrame frame;
            const size_t n = ParseServerFrame(std::span<const uint8_t>(in.data() + at, inFilled - at), frame);
            if (n == 0) break;
            if (n == SIZE_MAX) {
                Closed();
                return false;
            }
            at += n;
            switch (frame.opcode) {
                case ClientOpcode::Text:
                    OnText(now);
                    break;
                case ClientOpcode::Binary: {
                    auto decoded = Pexa::DecodeFrame(frame.payload, Pexa::ClientRegistry(), o.key);
                    if (decoded.message) OnMessage(*decoded.message, now);
                    break;
                }
                case ClientOpcode::Ping:
                    Queue(ClientOpcode::Pong, frame.payload);
                    break;
                case ClientOpcode::Close:
                    Closed();
                    return false;
                default:
                    break;
            }
        }
        std::memmove(in.data(), in.data() + at, inFilled - at);
        inFilled -= at;
        return !done;
    }

    template <class T>
    static const T* As(const Pexa::BaseMessage& m) {
        return &m.Descriptor() == &T::DESCRIPTOR ? static_cast<const T*>(&m) : nullptr;
    }

    bool Measuring(Clock::time_point t) const { return t >= shared.measureFrom && t < shared.measureUntil; }

    void OnMessage(const Pexa::BaseMessage& m, Clock::time_point now) {
        if (auto* s = As<Pexa::SignInResponse>(m)) {
            if (s->ResponseCode != Pexa::SignInResponse::SUCCESS) return Failed("sign-in", {});
            userId = s->UserId;
            ++worker.counters.signedIn;
            if (role == Role::Holder) return SchedulePing(true);
            signedIn = true;
            if (Spanning() && shared.matchTurn != index) return;  // asked when its turn comes
            return AskMatch();
        }
        if (auto* r = As<Pexa::MatchRoomResponse>(m)) {
            if (r->ResponseCode == Pexa::MatchRoomResponse::WAIT_TO_MATCH) {
                if (Spanning() && index % 2 == 0) PassTurn();
                return;
            }
            if (Spanning() && index % 2 == 1) PassTurn();
            opponentId = r->OpponentId;
            SendReady();
            return;
        }
        if (auto* r = As<Pexa::ReadyResponse>(m)) {
            if (r->IsReadyToPlay != 1) return;
            picker.NewGame();
            inGame = true;
            moveIndex = 0;
            gameStart = now;
            if (r->BlockedRule) ++blockedGamesSeen;
            if (r->UserIdTurnFirst == userId) ScheduleMove();
            return;
        }
        if (auto* t = As<Pexa::TurnResponse>(m)) {
            const bool mine = t->UserId == userId;
            picker.Placed(t->TurnX, t->TurnY, mine);
            ++moveIndex;
            ++worker.counters.movesSeen;
            if (mine) {
                ++worker.counters.ownMovesEchoed;
                if (Measuring(intended)) {
                    const auto micros =
                        std::chrono::duration_cast<std::chrono::microseconds>(now - intended).count();
                    worker.counters.moveLatency.Add(micros);
                    // The second of a spanning pair sits in a room on the other process: its
                    // move goes there and its echo comes back, two relays between processes.
                    if (Spanning() && index % 2 == 1) worker.counters.crossLatency.Add(micros);
                }
            }
            if (t->ResponseCode == Pexa::TurnResponse::WIN) ++worker.counters.wins;
            if (t->ResponseCode != Pexa::TurnResponse::TURN_NORMAL) return GameOver();
            if (!mine) ScheduleMove();
            return;
        }
        if (auto* d = As<Pexa::DrawConfirmResponse>(m)) {
            if (d->ResponseCode == Pexa::DrawConfirmResponse::DRAW_AGREE && inGame) {
                ++worker.counters.draws;
                GameOver();
            }
            return;
        }
        if (As<Pexa::LoseResponse>(m)) {
            if (inGame) {
                ++worker.counters.timeouts;
                GameOver();
            }
            return;
        }
        if (As<Pexa::LeaveRoomResponse>(m) || As<Pexa::DisconnectMessage>(m)) {
            inGame = false;  // the server finds the next opponent
            timer.cancel();
        }
    }

    void SendReady() {
        Pexa::ReadyRequest ready;
        ready.RequestCode = 1;
        ready.BlockedRule = o.blockedRule ? 1 : 0;
        Send(ready);
    }

    void GameOver() {
        inGame = false;
        timer.cancel();
        ++gamesPlayed;
        ++worker.counters.gamesEnded;
        if (o.mode == Mode::Play && gamesPlayed >= o.games) {
            done = true;
            ++worker.counters.finishedPlayers;
            worker.counters.blockedGames += blockedGamesSeen;
            return;
        }
        if (!shared.stopping) SendReady();
    }

    void ScheduleMove() {
        if (!inGame || shared.stopping) return;
        const auto now = Clock::now();
        if (o.mode == Mode::Relay) {
            // Open loop: move k of this game is due at a fixed time; a late turn
            // still counts its latency from then, so queueing shows.
            const double pairs = o.connections / 2.0;
            const auto interval = std::chrono::duration<double>(pairs / o.rate);
            // Schedules begin once the whole fleet is connected: the connection
            // storm is set-up, not load.
            // Pairs whose games began during set-up would all move in the same
            // instants; a phase both players derive from the pair spreads them.
            const std::string pairKey = std::min(userId, opponentId) + "/" + std::max(userId, opponentId);
            const double phase = double(std::hash<std::string>{}(pairKey) % 1000) / 1000.0;
            const auto origin = std::max(gameStart, shared.start);
            intended = origin + std::chrono::duration_cast<Clock::duration>(interval *
                                                                            (double(moveIndex + 1) + phase));
            if (intended > now) {
                timer.expires_at(intended);
                timer.async_wait([self = shared_from_this()](boost::system::error_code ec) {
                    if (!ec) self->SendMove();
                });
                return;
            }
        } else if (o.mode == Mode::Play && o.thinkMs > 0) {
            intended = now + std::chrono::milliseconds(o.thinkMs);
            timer.expires_at(intended);
            timer.async_wait([self = shared_from_this()](boost::system::error_code ec) {
                if (!ec) self->SendMove();
            });
            return;
        } else {
            intended = now;
        }
        SendMove();
    }

    void SendMove() {
        if (!inGame) return;
        auto [x, y] = picker.Choose();
        if (x < 0) return;
        Pexa::TurnRequest t;
        t.TurnX = uint8_t(x);
        t.TurnY = uint8_t(y);
        Send(t);
    }

    void SchedulePing(bool first) {
        // Like the client: "ping" every 30 s; spread the first ones out.
        auto wait =
            first ? std::chrono::milliseconds(index * 7919 % 30000) : std::chrono::milliseconds(30000);
        timer.expires_after(wait);
        timer.async_wait([self = shared_from_this()](boost::system::error_code ec) {
            if (ec || self->shared.stopping) return;
            self->SendText("ping");
            self->SchedulePing(false);
        });
    }

    void ScheduleRanking() {
        if (shared.stopping) return;
        const auto interval = std::chrono::duration<double>(double(o.connections) / o.rate);
        if (requests == 0)
            nextRequest =
                Clock::now() + std::chrono::duration_cast<Clock::duration>(interval * ((index % 97) / 97.0));
        else
            nextRequest += std::chrono::duration_cast<Clock::duration>(interval);
        timer.expires_at(nextRequest);
        timer.async_wait([self = shared_from_this()](boost::system::error_code ec) {
            if (ec || self->shared.stopping) return;
            if (self->awaitingReply) {
                self->lateRequest = true;
                return;
            }  // sent when the reply comes
            self->SendRanking();
        });
    }

    void SendRanking() {
        static const char* PERIODS[] = {"leaderboard?type=7", "leaderboard?type=30", "leaderboard?type=365"};
        awaitingReply = true;
        requestIntended = nextRequest;
        SendText(PERIODS[requests++ % 3]);
        ScheduleRanking();
    }

    void OnText(Clock::time_point now) {
        if (role != Role::Ranker || !awaitingReply) return;
        awaitingReply = false;
        ++worker.counters.repliesReceived;
        if (Measuring(requestIntended))
            worker.counters.replyLatency.Add(
                std::chrono::duration_cast<std::chrono::microseconds>(now - requestIntended).count());
        if (lateRequest) {
            lateRequest = false;
            SendRanking();
        }
    }

    Worker& worker;
    Shared& shared;
    const BotOptions& o;
    const int index;
    const Role role;
    GomokuServer::ReadableSocket socket;  // one io_context per thread, as its wait requires
    GomokuServer::ReadableSocket::Wait<Bot> readable;
    asio::steady_timer timer;
    std::string request;      // the upgrade request while it is written
    std::vector<uint8_t> in;  // read, not yet handled: the first `inFilled` bytes
    size_t inFilled = 0;
    std::vector<uint8_t> out, sending;  // frames queued; frames being written
    bool writing = false, inGame = false, done = false, awaitingReply = false, lateRequest = false;
    bool signedIn = false, matchAsked = false, turnPassed = false;
    std::string userId, opponentId;
    MovePicker picker;
    int moveIndex = 0, gamesPlayed = 0;
    int64_t blockedGamesSeen = 0, requests = 0;
    Clock::time_point gameStart{}, intended{}, nextRequest{}, requestIntended{};
};

void RaiseFileLimit() {
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < lim.rlim_max) {
        lim.rlim_cur = lim.rlim_max;
        setrlimit(RLIMIT_NOFILE, &lim);
    }
}

}  // namespace

int RunFleet(const BotOptions& o) {
    RaiseFileLimit();
    Shared shared{o, Clock::now(), {}, {}, {false}, {0}, {}};
    std::vector<std::unique_ptr<Worker>> workers;
    for (int i = 0; i < o.threads; ++i) workers.push_back(std::make_unique<Worker>());

    const Role main = o.mode == Mode::Hold   ? Role::Holder
                      : o.mode == Mode::Rank ? Role::Ranker
                                             : Role::Player;
    const int total = o.connections + o.flooders + o.slowReaders;
    for (int i = 0; i < total; ++i) {
        Role role = i < o.connections                ? main
                    : i < o.connections + o.flooders ? Role::Flooder
                                                     : Role::SlowReader;
        auto& w = *workers[size_t(i % o.threads)];
        w.bots.push_back(std::make_shared<Bot>(w, shared, i, role));
        shared.byIndex.push_back(w.bots.back().get());
    }
    // Start at the connect rate; the misbehaving clients join once the others run.
    std::vector<std::thread> threads;
    for (auto& w : workers) {
        threads.emplace_back([&w, &o] {
            auto guard = asio::make_work_guard(w->io);
            asio::steady_timer pace(w->io);
            const auto step =
                std::chrono::duration<double>(double(o.threads) / std::max(0.01, o.connectRate));
            auto next = Clock::now();
            for (auto& bot : w->bots) {
                next += std::chrono::duration_cast<Clock::duration>(step);
                asio::post(w->io, [bot] { bot->Start(); });
                while (Clock::now() < next) w->io.run_one_until(next);
            }
            w->io.run();
        });
    }
    const double connectSeconds = double(total) / std::max(0.01, o.connectRate);
    shared.start = Clock::now() +
                   std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(connectSeconds));
    shared.measureFrom = shared.start + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(o.warmupSeconds));
    shared.measureUntil =
        shared.start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds));

    // Play mode ends when every player finished its games (or at the time cap).
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (Clock::now() >= shared.measureUntil) break;
        if (o.mode == Mode::Play) {
            int64_t finished = 0;
            for (auto& w : workers) finished += w->counters.finishedPlayers;  // read racily; only a stop test
            if (finished >= o.connections) break;
        }
    }
    const auto ended = Clock::now();
    shared.stopping = true;
    Counters sum;
    for (auto& w : workers) {
        asio::post(w->io, [&w] {
            for (auto& bot : w->bots) bot->Stop();
            w->io.stop();
        });
    }
    for (auto& t : threads) t.join();
    for (auto& w : workers) {
        auto& c = w->counters;
        sum.connected += c.connected;
        sum.signedIn += c.signedIn;
        sum.closed += c.closed;
        sum.failed += c.failed;
        sum.gamesEnded += c.gamesEnded;
        sum.wins += c.wins;
        sum.draws += c.draws;
        sum.timeouts += c.timeouts;
        sum.blockedGames += c.blockedGames;
        sum.ownMovesEchoed += c.ownMovesEchoed;
        sum.movesSeen += c.movesSeen;
        sum.repliesReceived += c.repliesReceived;
        sum.framesFlooded += c.framesFlooded;
        sum.finishedPlayers += c.finishedPlayers;
        sum.moveLatency.Merge(c.moveLatency);
        sum.replyLatency.Merge(c.replyLatency);
        sum.crossLatency.Merge(c.crossLatency);
    }
    const double runSeconds = std::chrono::duration<double>(ended - shared.start).count();
    const double measured =
        std::chrono::duration<double>(std::min(ended, shared.measureUntil) - shared.measureFrom).count();
    std::printf(
        "connections=%d connected=%lld signed_in=%lld closed_by_server=%lld failed=%lld run_seconds=%.1f\n",
        o.connections, (long long)sum.connected, (long long)sum.signedIn, (long long)sum.closed,
        (long long)sum.failed, runSeconds);
    const long long perGame = o.lone ? 1 : 2;  // players of the fleet in each game
    switch (o.mode) {
        case Mode::Play:
            std::printf(
                "games_finished=%lld (wins=%lld draws=%lld lost_on_time_or_resign=%lld) blocked_rule=%s "
                "players_done=%lld/%d engine=%s\n",
                (long long)sum.gamesEnded / perGame, (long long)sum.wins, (long long)sum.draws / perGame,
                (long long)sum.timeouts / perGame, o.blockedRule ? "on" : "off",
                (long long)sum.finishedPlayers, o.connections,
                o.level > 0 ? (MovePicker::EngineAvailable() ? "on" : "not built in") : "off");
            return sum.finishedPlayers >= o.connections ? 0 : 1;
        case Mode::Hold:
            std::printf("held_at_end=%lld\n", (long long)(sum.signedIn - sum.closed));
            return 0;
        case Mode::Relay:
        case Mode::Max: {
            const int64_t n = int64_t(sum.moveLatency.micros.size());
            std::printf(
                "moves_relayed=%lld measured_seconds=%.1f relayed_moves_per_second=%.0f target=%.0f "
                "games_finished=%lld\n",
                (long long)sum.ownMovesEchoed, measured, measured > 0 ? double(n) / measured : 0.0,
                o.mode == Mode::Relay ? o.rate : 0.0, (long long)sum.gamesEnded / 2);
            std::printf("latency_from_intended_send %s\n", sum.moveLatency.Summary().c_str());
            if (o.ports.size() > 1)
                std::printf("latency_room_on_other_process_round_trip %s\n",
                            sum.crossLatency.Summary().c_str());
            if (o.flooders)
                std::printf("flooders=%d flood_frames_sent=%lld flooders_cut_off=%lld\n", o.flooders,
                            (long long)sum.framesFlooded, (long long)sum.closed);
            return 0;
        }
        case Mode::Rank:
            std::printf("ranking_replies=%lld reply_latency %s\n", (long long)sum.repliesReceived,
                        sum.replyLatency.Summary().c_str());
            return 0;
    }
    return 0;
}

}  // namespace GomokuBot
