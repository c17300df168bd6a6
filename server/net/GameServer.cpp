// The server's wiring: io threads, the listener, the game strand and storage.
// Asio only; Beast lives in Sessions.cpp.
// Asio does not compile as C++20 unless <utility> comes first: keep this block apart.
#include <utility>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>

#include "server/net/GameServer.h"

#include "server/bots/ComputerOpponents.h"
#include "server/cluster/Cluster.h"
#include "server/game/Lobby.h"
#include "server/game/Protocol.h"
#include "server/http/CountryLookup.h"
#include "server/http/HttpRoutes.h"
#include "server/log/Log.h"
#include "server/metrics/MeasuredStorage.h"
#include "server/metrics/Metrics.h"
#include "server/net/AddressLimiter.h"
#include "server/net/NoThrow.h"
#include "server/net/Outbox.h"
#include "server/net/ServerContext.h"
#include "server/net/Sessions.h"
#include "server/storage/StorageService.h"

#include <mutex>
#include <random>
#include <thread>

namespace GomokuServer {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
// The game runs on a thread of its own; each network thread has its own
// io_context, so a connection's handlers never need a strand or a lock.
using Executor = asio::io_context::executor_type;

constexpr auto TICK_INTERVAL = std::chrono::milliseconds(250);
constexpr auto SHUTDOWN_GRACE = std::chrono::seconds(3);
// A log reader that stalls must not hold up the exit for ever.
constexpr auto LOG_FLUSH_TIMEOUT = std::chrono::seconds(2);
// A fixed kernel send buffer per connection: without it Linux grows the buffer
// to megabytes for a peer that stops reading, and the outgoing-queue limit
// would only bite after that much memory is gone.
constexpr int SOCKET_SEND_BUFFER_BYTES = 64 * 1024;

// Storage answers on its worker thread; the game wants its answers on its strand.
class PostingAccounts final : public AccountDirectory {
public:
    PostingAccounts(StorageService& storage, Executor game) : storage(storage), game(game) {}
    void FindOrCreateGuest(const GuestProfile& profile,
                           std::function<void(std::optional<Account>)> done) override {
        storage.FindOrCreateGuest(profile, [this, done = std::move(done)](std::optional<Account> account) {
            asio::post(game, [done, account = std::move(account)] { done(account); });
        });
    }

private:
    StorageService& storage;
    Executor game;
};

class StoredResults final : public ResultRecorder {
public:
    StoredResults(StorageService& storage, const std::atomic<bool>& stopping)
        : storage(storage), stopping(stopping) {}
    void RecordGame(const GameRecord& record) override {
        // Games cut short by our own shutdown are nobody's loss.
        if (stopping && record.reason == "leave") return;
        storage.RecordGame(record);
    }

private:
    StorageService& storage;
    const std::atomic<bool>& stopping;
};

class StrandGate final : public GameGate {
public:
    StrandGate(Executor game, Lobby*& lobby) : strand(game), lobby(lobby) {}
    void Connect(SessionId session, std::shared_ptr<PlayerLink> link) override {
        Push({Arrival::CONNECT, session, std::move(link), nullptr, {}});
    }
    void Disconnect(SessionId session) override {
        Push({Arrival::DISCONNECT, session, nullptr, nullptr, {}});
    }
    void Deliver(SessionId session, std::unique_ptr<Pexa::BaseMessage> message,
                 GameClock::time_point moveReadAt) override {
        Push({Arrival::MESSAGE, session, nullptr, std::move(message), moveReadAt});
    }

private:
    struct Arrival {
        enum Kind { CONNECT, DISCONNECT, MESSAGE } kind;
        SessionId session;
        std::shared_ptr<PlayerLink> link;
        std::unique_ptr<Pexa::BaseMessage> message;
        GameClock::time_point moveReadAt;
    };

    // The network threads' calls reach the game in batches, in their order: the
    // first after a hand-over posts one handler, and every call made before it
    // runs goes with it, so under load the game's queue sees one post (one
    // allocation, one lock, at most one wake-up) for many messages.
    void Push(Arrival arrival) {
        bool post = false;
        {
            std::lock_guard lock(mutex);
            arrivals.push_back(std::move(arrival));
            post = !posted;
            posted = true;
        }
        if (post) asio::post(strand, [this] { Drain(); });
    }

    void Drain() {
        {
            std::lock_guard lock(mutex);
            handling.swap(arrivals);
            posted = false;
        }
        for (auto& a : handling) {
            switch (a.kind) {
                case Arrival::CONNECT:
                    lobby->Connect(a.session, std::move(a.link));
                    break;
                case Arrival::DISCONNECT:
                    lobby->Disconnect(a.session);
                    break;
                case Arrival::MESSAGE:
                    lobby->HandleMessage(a.session, *a.message);
                    if (a.moveReadAt != GameClock::time_point{})
                        ServerMetrics().relay.ObserveSince(a.moveReadAt);
                    break;
            }
        }
        handling.clear();
        if (handling.capacity() > KEPT_ARRIVALS) std::vector<Arrival>().swap(handling);
    }

    static constexpr size_t KEPT_ARRIVALS = 4096;

    std::mutex mutex;
    std::vector<Arrival> arrivals;  // pushed, not yet handed over
    std::vector<Arrival> handling;  // being handled (game thread only)
    bool posted = false;
    Executor strand;
    Lobby*& lobby;
};

// The computer opponents' way back onto the game thread: results from the engine
// workers, and the timers of their human-like pauses.
class GameThreadPoster final : public GameThread {
public:
    explicit GameThreadPoster(Executor game) : game(game) {}
    void Post(std::function<void()> work) override { asio::post(game, std::move(work)); }
    void PostAfter(std::chrono::milliseconds delay, std::function<void()> work) override {
        auto timer = std::make_shared<asio::steady_timer>(game);
        ArmTimer(*timer, delay);  // on failure the wait fires at once: a move early rather than lost
        timer->async_wait([timer, work = std::move(work)](boost::system::error_code ec) {
            if (!ec) work();
        });
    }

private:
    Executor game;
};

// Handlers use error_code overloads and catch what Asio can still throw; this
// is the last guard: an exception that escapes a handler anyway is logged and the
// thread goes on serving its other connections instead of ending the process.
void RunGuarded(asio::io_context& io, const char* thread) {
    for (;;) {
        try {
            io.run();
            return;
        } catch (const std::exception& e) {
            LogError("handler_failed", {{"thread", thread}, {"error", e.what()}});
        }
    }
}

}  // namespace

struct GameServer::Impl {
    // Declared before the io_context: sessions still queued in it when it is
    // destroyed refer to these.
    ServerConfig config;
    std::unique_ptr<asio::ssl::context> tls;
    std::unique_ptr<StorageService> storage;
    std::unique_ptr<CountryLookup> countries;
    std::unique_ptr<HttpRoutes> routes;
    std::unique_ptr<AddressLimiter> limiter;
    std::unique_ptr<PostingAccounts> accounts;
    std::unique_ptr<StoredResults> results;
    std::unique_ptr<Lobby> lobby;
    Lobby* lobbyPtr = nullptr;
    std::unique_ptr<GameThreadPoster> gamePoster;
    std::unique_ptr<ComputerOpponents> computers;  // after the lobby: gone before it
    std::unique_ptr<StrandGate> gate;
    std::unique_ptr<ServerContext> context;
    // The network contexts outlive the others: an accept still pending in the
    // control context holds a socket of a network context until it is destroyed.
    std::vector<std::unique_ptr<asio::io_context>> netIos;
    // After the contexts, so destroyed before them: queued frames hold sessions of theirs.
    std::vector<std::unique_ptr<Outbox>> outboxes;
    asio::io_context gameIo{1};
    asio::io_context controlIo{1};     // listener, signals and shutdown: no connection lives here
    std::unique_ptr<Cluster> cluster;  // with Redis: on the game's context, so it goes before it
    std::vector<asio::executor_work_guard<Executor>> guards;
    size_t nextIo = 0;
    std::unique_ptr<tcp::acceptor> acceptor;
    asio::steady_timer tick{gameIo};
    std::unique_ptr<asio::steady_timer> acceptRetry, shutdownTimer;
    std::unique_ptr<asio::signal_set> signals;
    std::atomic<bool> stopRequested{false};
    int port = 0;

    explicit Impl(ServerConfig c) : config(std::move(c)) {
        for (int i = 0; i < config.threads; ++i) {
            netIos.push_back(std::make_unique<asio::io_context>(1));
            outboxes.push_back(std::make_unique<Outbox>(*netIos.back()));
            guards.push_back(asio::make_work_guard(netIos.back()->get_executor()));
        }
        guards.push_back(asio::make_work_guard(gameIo.get_executor()));
        guards.push_back(asio::make_work_guard(controlIo.get_executor()));
        acceptor = std::make_unique<tcp::acceptor>(controlIo);
        acceptRetry = std::make_unique<asio::steady_timer>(controlIo);
        shutdownTimer = std::make_unique<asio::steady_timer>(controlIo);
        signals = std::make_unique<asio::signal_set>(controlIo);
    }

    void DoAccept() {
        // Connections go round the network threads.
        auto& target = *netIos[nextIo++ % netIos.size()];
        acceptor->async_accept(target, [this](boost::system::error_code ec, tcp::socket socket) {
            if (ec == asio::error::operation_aborted || !acceptor->is_open()) return;
            if (ec) {
                // Out of file descriptors and the like: back off instead of spinning.
                LogWarn("accept_failed", {{"error", ec.message()}});
                ArmTimer(*acceptRetry, std::chrono::milliseconds(100));
                acceptRetry->async_wait([this](boost::system::error_code e) {
                    if (!e) DoAccept();
                });
                return;
            }
            boost::system::error_code addrEc;
            auto endpoint = socket.remote_endpoint(addrEc);
            std::string address = addrEc ? std::string("?") : endpoint.address().to_string();
            socket.set_option(tcp::no_delay(true), addrEc);
            socket.set_option(asio::socket_base::send_buffer_size(SOCKET_SEND_BUFFER_BYTES), addrEc);
            auto admission = limiter->TryOpen(address);
            if (!admission.accepted) {
                ServerMetrics().connectionsRefused++;
                LogDebug("connection_refused", {{"address", address}});
                socket.close(addrEc);
            } else {
                if (admission.evicted) admission.evicted();  // posts the close to that connection's thread
                StartSession(std::move(socket), std::move(address), admission.handshake, *context, tls.get());
            }
            DoAccept();
        });
    }

    void DoTick() {
        ArmTimer(tick, TICK_INTERVAL);  // on failure the wait below fires at once: a retry
        tick.async_wait([this](boost::system::error_code ec) {
            if (ec || context->stopping) return;
            lobby->Tick();
            DoTick();
        });
    }

    void BeginShutdown() {
        if (context->stopping.exchange(true)) return;
        LogInfo("shutting_down", {{"sessions", std::to_string(context->sessions.Size())}});
        boost::system::error_code ec;
        acceptor->close(ec);
        signals->cancel(ec);
        if (cluster) asio::post(gameIo, [this] { cluster->Leave(); });
        context->sessions.CloseAll();
        WaitForSessions(std::chrono::steady_clock::now() + SHUTDOWN_GRACE);
    }

    void WaitForSessions(std::chrono::steady_clock::time_point deadline) {
        if (context->sessions.Size() == 0 || std::chrono::steady_clock::now() >= deadline) {
            // The game thread runs the last disconnects before everything stops.
            asio::post(gameIo, [this] {
                guards.clear();
                for (auto& io : netIos) io->stop();
                gameIo.stop();
                controlIo.stop();
            });
            return;
        }
        ArmTimer(*shutdownTimer, std::chrono::milliseconds(20));
        shutdownTimer->async_wait([this, deadline](boost::system::error_code) { WaitForSessions(deadline); });
    }
};

GameServer::GameServer(ServerConfig config) : impl(std::make_unique<Impl>(std::move(config))) {}

GameServer::~GameServer() {
    if (impl->storage) impl->storage->Stop();
}

bool GameServer::Start() {
    auto& s = *impl;
    const auto& c = s.config;
    SetLogQueueLines(c.logQueueLines);
    if (!c.tlsCert.empty()) {
        s.tls = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
        boost::system::error_code ec;
        s.tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                           asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                           asio::ssl::context::no_tlsv1_1);
        s.tls->use_certificate_chain_file(c.tlsCert, ec);
        if (!ec) s.tls->use_private_key_file(c.tlsKey, asio::ssl::context::pem, ec);
        if (ec) {
            LogError("tls_setup_failed", {{"error", ec.message()}, {"cert", c.tlsCert}, {"key", c.tlsKey}});
            return false;
        }
    }
    std::string error;
    auto storage = MeasuredStorage(OpenStorage(c, error));
    if (!storage) {
        LogError("storage_open_failed", {{"error", error}});
        return false;
    }
    LogInfo("storage_ready", {{"backend", c.database == "sqlite" ? "sqlite" : "postgresql"},
                              {"schema", std::to_string(storage->SchemaVersion())}});
    // A second connection rebuilds the cached rankings (not needed when every request reads afresh).
    std::unique_ptr<Storage> rankingStorage;
    if (c.rankingRefreshSeconds > 0) {
        rankingStorage = MeasuredStorage(OpenStorage(c, error));
        if (!rankingStorage) LogWarn("ranking_connection_failed", {{"error", error}});
    }
    s.storage = std::make_unique<StorageService>(
        std::move(storage), c.rankingRefreshSeconds, c.rankingSize, std::move(rankingStorage),
        std::chrono::seconds(c.storageStallSeconds), size_t(c.pendingResultsLimit));
    // Results the database has not taken by the end of a run are kept for the next one.
    if (!c.dataDir.empty()) s.storage->KeepUnwrittenResultsIn(c.dataDir + "/unwritten-results.jsonl");
    s.countries = std::make_unique<CountryLookup>(c.countryRanges, c.defaultCountry);
    s.routes = std::make_unique<HttpRoutes>(*s.countries,
                                            [storage = s.storage.get()] { return storage->HealthProblem(); });
    s.limiter = std::make_unique<AddressLimiter>(
        AddressLimiter::Limits{c.maxConnections, c.maxConnectionsPerAddress, c.maxHandshakesPerAddress,
                               c.maxHandshakes, c.handshakePressureAt});
    s.accounts = std::make_unique<PostingAccounts>(*s.storage, s.gameIo.get_executor());
    GameSettings game{c.payloadKey,
                      c.minVersion,
                      c.maintenance,
                      c.moveSeconds,
                      c.inviteIntervalSeconds,
                      c.maxChatBytes,
                      c.chatBurst,
                      c.chatWindowSeconds,
                      c.maxDrawRequestsPerGame,
                      c.maxUndoRequestsPerGame};
    s.gate = std::make_unique<StrandGate>(s.gameIo.get_executor(), s.lobbyPtr);
    s.context = std::unique_ptr<ServerContext>(
        new ServerContext{c, *s.storage, *s.routes, *s.limiter, *s.gate, {}, {1}, {false}, {}});
    for (auto& outbox : s.outboxes) s.context->outboxes.push_back(outbox.get());
    s.results = std::make_unique<StoredResults>(*s.storage, s.context->stopping);
    s.lobby = std::make_unique<Lobby>(
        game, *s.accounts, *s.results, [] { return GameClock::now(); }, std::random_device{}());
    s.lobbyPtr = s.lobby.get();
    if (!c.redis.empty()) {
        s.cluster =
            std::make_unique<Cluster>(s.gameIo, *s.lobby, *s.results, *ParseRedisUri(c.redis), c.payloadKey);
        s.lobby->SetPeers(s.cluster.get());
    }
    s.gamePoster = std::make_unique<GameThreadPoster>(s.gameIo.get_executor());
    s.computers = std::make_unique<ComputerOpponents>(
        BotSettings{c.botWaitSeconds, c.botThreads, c.botLevel, c.botMinDelayMs, c.botMaxDelayMs,
                    c.botMaxGames, c.moveSeconds, c.payloadKey},
        *s.lobby, *s.gamePoster, std::random_device{}());
    s.computers->Start();

    boost::system::error_code ec;
    auto address = asio::ip::make_address(c.bind, ec);
    if (ec) {
        LogError("bad_bind_address", {{"bind", c.bind}});
        return false;
    }
    tcp::endpoint endpoint(address, uint16_t(c.port));
    s.acceptor->open(endpoint.protocol(), ec);
    if (!ec) s.acceptor->set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) s.acceptor->bind(endpoint, ec);
    if (!ec) s.acceptor->listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        LogError("listen_failed",
                 {{"bind", c.bind}, {"port", std::to_string(c.port)}, {"error", ec.message()}});
        return false;
    }
    s.port = s.acceptor->local_endpoint().port();
    LogInfo("listening", {{"bind", c.bind},
                          {"port", std::to_string(s.port)},
                          {"path", c.webSocketPath},
                          {"tls", s.tls ? "on" : "off"},
                          {"threads", std::to_string(c.threads)},
                          {"bot_wait_seconds", std::to_string(c.botWaitSeconds)}});
    return true;
}

void GameServer::Run(bool handleSignals) {
    auto& s = *impl;
    if (handleSignals) {
        s.signals->add(SIGINT);
        s.signals->add(SIGTERM);
        s.signals->async_wait([this](boost::system::error_code ec, int) {
            if (!ec) impl->BeginShutdown();
        });
    }
    if (s.stopRequested) asio::post(s.controlIo, [this] { impl->BeginShutdown(); });
    s.DoAccept();
    asio::post(s.gameIo, [this] { impl->DoTick(); });
    if (s.cluster) asio::post(s.gameIo, [this] { impl->cluster->Start(); });
    std::vector<std::thread> threads;
    for (size_t i = 0; i < s.netIos.size(); ++i)
        threads.emplace_back([this, i] { RunGuarded(*impl->netIos[i], "network"); });
    threads.emplace_back([this] { RunGuarded(impl->gameIo, "game"); });
    RunGuarded(s.controlIo, "control");
    for (auto& t : threads) t.join();
    s.computers->Stop();  // no search outlives the game
    s.computers.reset();
    if (s.cluster) s.cluster->Stop();
    s.lobby.reset();
    s.cluster.reset();
    s.storage->Stop();  // every result queued so far reaches the database
    LogInfo("stopped");
    FlushLog(LOG_FLUSH_TIMEOUT);
}

void GameServer::Stop() {
    impl->stopRequested = true;
    asio::post(impl->controlIo, [this] { impl->BeginShutdown(); });
}

int GameServer::Port() const {
    return impl->port;
}

}  // namespace GomokuServer
