// The support library's only Beast translation unit: the scripted WebSocket server.
// Asio does not compile as C++20 unless <utility> comes first: keep this block apart.
#include <utility>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "tests/support/LoopbackListener.h"
#include "tests/support/ScriptedWebSocketPeer.h"

#include "tests/support/SelfSignedCertificate.h"

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace test_support {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using Done = std::function<void(bool ok)>;
using Bytes = std::shared_ptr<std::vector<std::uint8_t>>;

// The peer accepts what a test sends; only the client under test has a size limit.
constexpr std::size_t PEER_READ_MAX = 64 * 1024 * 1024;
constexpr auto HANDSHAKE_TIMEOUT = std::chrono::seconds(5);

struct SharedState {
    mutable std::mutex mutex;
    std::condition_variable changed;
    int connections = 0;
    std::deque<ScriptedWebSocketPeer::Message> inbox;
    int pongs = 0;
    int pings = 0;
    std::string lastTarget;
    std::string lastSubProtocols;
    // Of the latest connection.
    bool lastEnded = false;
    bool lastClientClosed = false;
    std::string lastCloseReason;
};

class Session : public std::enable_shared_from_this<Session> {
public:
    explicit Session(SharedState& state) : state(state) {}
    virtual ~Session() = default;
    virtual void Start() = 0;
    virtual void Write(Bytes data, bool binary, Done done) = 0;
    virtual void Ping(std::string payload, Done done) = 0;
    virtual void SendClose(std::string reason, Done done) = 0;
    virtual void DropTcp(bool reset, Done done) = 0;
    virtual void RawWriteAndClose(Bytes data, Done done) = 0;
    virtual void StopReading(Done done) = 0;
    virtual void Shutdown() = 0;

    // Steps run one after another, so a test's sends reach the wire in its order.
    void Enqueue(std::function<void(Done next)> step) {
        steps.push_back(std::move(step));
        if (!busy) RunNext();
    }

protected:
    void RunNext() {
        if (steps.empty()) {
            busy = false;
            return;
        }
        busy = true;
        auto step = std::move(steps.front());
        steps.pop_front();
        auto self = shared_from_this();
        step([self](bool) { asio::post(self->Executor(), [self] { self->RunNext(); }); });
    }
    virtual asio::any_io_executor Executor() = 0;

    SharedState& state;
    int index = 0;

private:
    std::deque<std::function<void(Done)>> steps;
    bool busy = true;  // until the handshake is done: steps queue and run after it
};

template <class Next>
class WsSession : public Session {
public:
    template <class... Args>
    WsSession(SharedState& state, std::function<void(std::shared_ptr<Session>)> onOpen, Args&&... args)
        : Session(state), ws(std::forward<Args>(args)...), onOpen(std::move(onOpen)) {}

    void Start() override {
        beast::get_lowest_layer(ws).expires_after(HANDSHAKE_TIMEOUT);
        if constexpr (std::is_same_v<Next, beast::tcp_stream>) {
            DoReadRequest();
        } else {
            auto self = Self();
            ws.next_layer().async_handshake(ssl::stream_base::server, [self](beast::error_code ec) {
                if (ec) return;
                self->DoReadRequest();
            });
        }
    }

    void Write(Bytes data, bool binary, Done done) override {
        ws.binary(binary);
        ws.async_write(asio::buffer(*data),
                       [self = Self(), data, done](beast::error_code ec, std::size_t) { done(!ec); });
    }

    void Ping(std::string payload, Done done) override {
        ws.async_ping(websocket::ping_data(payload.c_str()),
                      [self = Self(), done](beast::error_code ec) { done(!ec); });
    }

    void SendClose(std::string reason, Done done) override {
        websocket::close_reason why(websocket::close_code::normal, reason);
        ws.async_close(why, [self = Self(), done](beast::error_code ec) { done(!ec); });
    }

    void DropTcp(bool reset, Done done) override {
        beast::error_code ec;
        auto& socket = beast::get_lowest_layer(ws).socket();
        if (reset)
            socket.set_option(asio::socket_base::linger(true, 0), ec);
        else
            socket.shutdown(tcp::socket::shutdown_both, ec);
        socket.close(ec);
        done(true);
    }

    void RawWriteAndClose(Bytes data, Done done) override {
        asio::async_write(ws.next_layer(), asio::buffer(*data),
                          [self = Self(), data, done](beast::error_code ec, std::size_t) {
                              beast::error_code ignored;
                              auto& socket = beast::get_lowest_layer(self->ws).socket();
                              socket.shutdown(tcp::socket::shutdown_both, ignored);
                              socket.close(ignored);
                              done(!ec);
                          });
    }

    void StopReading(Done done) override {
        // Cancelling the read leaves the socket open; with no read pending nothing answers
        // the client's pings any more.
        frozen = true;
        beast::error_code ec;
        beast::get_lowest_layer(ws).socket().cancel(ec);
        done(!ec);
    }

    void Shutdown() override {
        beast::error_code ec;
        beast::get_lowest_layer(ws).socket().close(ec);
    }

protected:
    asio::any_io_executor Executor() override { return ws.get_executor(); }

private:
    std::shared_ptr<WsSession> Self() { return std::static_pointer_cast<WsSession>(shared_from_this()); }

    void DoReadRequest() {
        http::async_read(ws.next_layer(), buffer, request,
                         [self = Self()](beast::error_code ec, std::size_t) { self->OnReadRequest(ec); });
    }

    void OnReadRequest(beast::error_code ec) {
        if (ec || !websocket::is_upgrade(request)) return;
        std::string offered(request[http::field::sec_websocket_protocol]);
        {
            std::lock_guard lock(state.mutex);
            state.lastTarget = std::string(request.target());
            state.lastSubProtocols = offered;
        }
        // Echo the first sub-protocol offered, as a server that speaks it would.
        std::string chosen = offered.substr(0, offered.find(','));
        while (!chosen.empty() && chosen.back() == ' ') chosen.pop_back();
        ws.set_option(websocket::stream_base::decorator([chosen](websocket::response_type& res) {
            if (!chosen.empty()) res.set(http::field::sec_websocket_protocol, chosen);
        }));
        beast::get_lowest_layer(ws).expires_never();
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = HANDSHAKE_TIMEOUT;
        timeouts.idle_timeout = websocket::stream_base::none();
        timeouts.keep_alive_pings = false;
        ws.set_option(timeouts);
        ws.read_message_max(PEER_READ_MAX);
        ws.control_callback([this](websocket::frame_type kind, beast::string_view) {
            std::lock_guard lock(state.mutex);
            if (kind == websocket::frame_type::pong) ++state.pongs;
            if (kind == websocket::frame_type::ping) ++state.pings;
            state.changed.notify_all();
        });
        // Published before the answer goes out: a client that sees its handshake done may
        // script the peer at once, and those steps must reach this session, not an older one.
        onOpen(shared_from_this());
        ws.async_accept(request, [self = Self()](beast::error_code ec) { self->OnAccept(ec); });
    }

    void OnAccept(beast::error_code ec) {
        if (ec) return;
        {
            std::lock_guard lock(state.mutex);
            index = ++state.connections;
            state.lastEnded = false;
            state.lastClientClosed = false;
            state.lastCloseReason.clear();
            state.changed.notify_all();
        }
        buffer.clear();
        DoRead();
        RunNext();  // the steps scripted while the handshake was under way
    }

    void DoRead() {
        ws.async_read(buffer, [self = Self()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
    }

    void OnRead(beast::error_code ec) {
        std::lock_guard lock(state.mutex);
        if (ec && frozen) return;
        if (ec) {
            if (index == state.connections) {
                state.lastEnded = true;
                state.lastClientClosed = ec == websocket::error::closed;
                state.lastCloseReason = std::string(ws.reason().reason.c_str());
            }
            state.changed.notify_all();
            return;
        }
        ScriptedWebSocketPeer::Message message;
        message.binary = ws.got_binary();
        auto data = buffer.data();
        auto* begin = static_cast<const std::uint8_t*>(data.data());
        message.data.assign(begin, begin + data.size());
        message.connection = index;
        buffer.consume(buffer.size());
        state.inbox.push_back(std::move(message));
        state.changed.notify_all();
        asio::post(ws.get_executor(), [self = Self()] { self->DoRead(); });
    }

    websocket::stream<Next> ws;
    std::function<void(std::shared_ptr<Session>)> onOpen;
    beast::flat_buffer buffer;
    http::request<http::string_body> request;
    bool frozen = false;
};

}  // namespace

struct ScriptedWebSocketPeer::Impl {
    Options options;
    std::optional<ssl::context> tls;
    std::optional<CaFileOnDisk> caFile;
    asio::io_context ioc;
    tcp::acceptor acceptor{ioc};
    SharedState state;
    // Touched on the peer's thread only.
    std::vector<std::shared_ptr<Session>> sessions;
    std::shared_ptr<Session> current;
    std::vector<tcp::socket> held;
    std::thread thread;

    explicit Impl(Options o) : options(o) {
        if (options.tls) SetUpTls();
        ListenOnLoopback(acceptor);
        DoAccept();
        thread = std::thread([this] { ioc.run(); });
    }

    ~Impl() {
        // Closing inside the loop lets pending handlers finish before the loop stops.
        std::promise<void> closed;
        asio::post(ioc, [this, &closed] {
            beast::error_code ec;
            acceptor.close(ec);
            for (auto& session : sessions) session->Shutdown();
            for (auto& socket : held) socket.close(ec);
            closed.set_value();
        });
        closed.get_future().wait_for(TIMEOUT);
        ioc.stop();
        thread.join();
        current.reset();
        sessions.clear();
        held.clear();
        caFile.reset();
    }

    void SetUpTls() {
        SelfSignedCertificate certificate = SelfSignedCertificate::Generate();
        tls.emplace(ssl::context::tls_server);
        tls->use_certificate_chain(asio::buffer(certificate.certificatePem));
        tls->use_private_key(asio::buffer(certificate.privateKeyPem), ssl::context::pem);
        caFile.emplace(certificate, "gomoku-peer");
    }

    void DoAccept() {
        acceptor.async_accept(ioc, [this](beast::error_code ec, tcp::socket socket) {
            if (ec) return;
            if (options.holdUpgrade) {
                held.push_back(std::move(socket));
                std::lock_guard lock(state.mutex);
                ++state.connections;
                state.changed.notify_all();
            } else {
                auto onOpen = [this](std::shared_ptr<Session> session) { current = std::move(session); };
                std::shared_ptr<Session> session;
                if (tls) {
                    session = std::make_shared<WsSession<beast::ssl_stream<beast::tcp_stream>>>(
                        state, onOpen, std::move(socket), *tls);
                } else {
                    session =
                        std::make_shared<WsSession<beast::tcp_stream>>(state, onOpen, std::move(socket));
                }
                sessions.push_back(session);
                session->Start();
            }
            DoAccept();
        });
    }

    // Runs one step on the latest connection and waits for it.
    bool Run(std::function<void(Session&, Done)> step) {
        auto result = std::make_shared<std::promise<bool>>();
        auto future = result->get_future();
        asio::post(ioc, [this, step = std::move(step), result] {
            auto session = current;
            if (!session) {
                result->set_value(false);
                return;
            }
            session->Enqueue([session, step, result](Done next) {
                step(*session, [result, next](bool ok) {
                    result->set_value(ok);
                    next(ok);
                });
            });
        });
        if (future.wait_for(TIMEOUT) != std::future_status::ready) return false;
        return future.get();
    }

    template <class Predicate>
    bool WaitFor(std::chrono::milliseconds timeout, Predicate predicate) {
        std::unique_lock lock(state.mutex);
        return state.changed.wait_for(lock, timeout, predicate);
    }
};

ScriptedWebSocketPeer::ScriptedWebSocketPeer() : ScriptedWebSocketPeer(Options{}) {}
ScriptedWebSocketPeer::ScriptedWebSocketPeer(Options options) : impl(std::make_unique<Impl>(options)) {}
ScriptedWebSocketPeer::~ScriptedWebSocketPeer() = default;

std::uint16_t ScriptedWebSocketPeer::Port() const {
    return impl->acceptor.local_endpoint().port();
}

std::string ScriptedWebSocketPeer::Url(const std::string& path, const std::string& host) const {
    return std::string(impl->options.tls ? "wss://" : "ws://") + host + ":" + std::to_string(Port()) + path;
}

std::string ScriptedWebSocketPeer::CaFile() const {
    return impl->caFile ? impl->caFile->Path() : std::string();
}

bool ScriptedWebSocketPeer::WaitForConnection(int n, std::chrono::milliseconds timeout) {
    return impl->WaitFor(timeout, [&] { return impl->state.connections >= n; });
}

int ScriptedWebSocketPeer::ConnectionCount() const {
    std::lock_guard lock(impl->state.mutex);
    return impl->state.connections;
}

std::string ScriptedWebSocketPeer::LastTarget() const {
    std::lock_guard lock(impl->state.mutex);
    return impl->state.lastTarget;
}

std::string ScriptedWebSocketPeer::LastSubProtocols() const {
    std::lock_guard lock(impl->state.mutex);
    return impl->state.lastSubProtocols;
}

std::optional<ScriptedWebSocketPeer::Message> ScriptedWebSocketPeer::NextMessage(
    std::chrono::milliseconds timeout) {
    std::unique_lock lock(impl->state.mutex);
    if (!impl->state.changed.wait_for(lock, timeout, [&] { return !impl->state.inbox.empty(); }))
        return std::nullopt;
    Message message = std::move(impl->state.inbox.front());
    impl->state.inbox.pop_front();
    return message;
}

std::size_t ScriptedWebSocketPeer::PendingMessages() const {
    std::lock_guard lock(impl->state.mutex);
    return impl->state.inbox.size();
}

int ScriptedWebSocketPeer::PongsReceived() const {
    std::lock_guard lock(impl->state.mutex);
    return impl->state.pongs;
}

bool ScriptedWebSocketPeer::WaitForPongs(int n, std::chrono::milliseconds timeout) {
    return impl->WaitFor(timeout, [&] { return impl->state.pongs >= n; });
}

int ScriptedWebSocketPeer::PingsReceived() const {
    std::lock_guard lock(impl->state.mutex);
    return impl->state.pings;
}

bool ScriptedWebSocketPeer::WaitForDisconnect(std::chrono::milliseconds timeout) {
    return impl->WaitFor(timeout, [&] { return impl->state.connections > 0 && impl->state.lastEnded; });
}

bool ScriptedWebSocketPeer::ClientSentClose() const {
    std::lock_guard lock(impl->state.mutex);
    return impl->state.lastClientClosed;
}

std::string ScriptedWebSocketPeer::ClientCloseReason() const {
    std::lock_guard lock(impl->state.mutex);
    return impl->state.lastCloseReason;
}

bool ScriptedWebSocketPeer::SendBinary(std::vector<std::uint8_t> bytes) {
    auto data = std::make_shared<std::vector<std::uint8_t>>(std::move(bytes));
    return impl->Run([data](Session& s, Done done) { s.Write(data, true, std::move(done)); });
}

bool ScriptedWebSocketPeer::SendText(std::string text) {
    auto data = std::make_shared<std::vector<std::uint8_t>>(text.begin(), text.end());
    return impl->Run([data](Session& s, Done done) { s.Write(data, false, std::move(done)); });
}

bool ScriptedWebSocketPeer::SendPing(std::string payload) {
    return impl->Run([payload](Session& s, Done done) { s.Ping(payload, std::move(done)); });
}

bool ScriptedWebSocketPeer::Close(std::string reason) {
    return impl->Run([reason](Session& s, Done done) { s.SendClose(reason, std::move(done)); });
}

bool ScriptedWebSocketPeer::Drop() {
    return impl->Run([](Session& s, Done done) { s.DropTcp(false, std::move(done)); });
}

bool ScriptedWebSocketPeer::Reset() {
    return impl->Run([](Session& s, Done done) { s.DropTcp(true, std::move(done)); });
}

bool ScriptedWebSocketPeer::SendPartialFrameAndClose() {
    // FIN + binary opcode, 16-bit length 200, unmasked (server to client), then 20 bytes.
    auto data = std::make_shared<std::vector<std::uint8_t>>(std::vector<std::uint8_t>{0x82, 126, 0x00, 200});
    data->insert(data->end(), 20, 0x5a);
    return impl->Run([data](Session& s, Done done) { s.RawWriteAndClose(data, std::move(done)); });
}

bool ScriptedWebSocketPeer::Freeze() {
    return impl->Run([](Session& s, Done done) { s.StopReading(std::move(done)); });
}

bool ScriptedWebSocketPeer::SendOversized(std::size_t n) {
    return SendBinary(std::vector<std::uint8_t>(n, 0x42));
}

}  // namespace test_support
