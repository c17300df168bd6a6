// The client's only Beast translation unit: every WebSocket connection of the run, ws and
// wss, on one network thread.
// Asio does not compile as C++20 unless <utility> comes first: keep this block apart.
#include <utility>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "platform/net/WebSocketClient.h"

#include "platform/core/Log.h"
#include "platform/core/WakeUp.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

namespace platform {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using PlainStream = websocket::stream<beast::tcp_stream>;
using SecureStream = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

constexpr auto SHUTDOWN_DRAIN_TIMEOUT = std::chrono::seconds(2);

// The limits in force; tests shorten them.
std::atomic<long> connectTimeoutMs{WebSocketClient::CONNECT_TIMEOUT_SECONDS * 1000L};
std::atomic<long> idleTimeoutMs{WebSocketClient::IDLE_TIMEOUT_SECONDS * 1000L};

std::string Seconds(long ms) {
    std::string text = std::to_string(ms / 1000);
    if (ms % 1000) text += "." + std::to_string(ms % 1000 + 1000).substr(1);
    return text + " s";
}
constexpr const char* USER_AGENT = "Gomoku";

// ---- Addresses -------------------------------------------------------------------------

struct Address {
    bool secure = false;
    std::string host;  // without brackets for IPv6
    std::string port;
    std::string target;      // path and query, at least "/"
    std::string hostHeader;  // host[:port] as the Host header wants it
};

bool IsDigits(const std::string& s) {
    return !s.empty() && s.size() <= 5 &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<Address> ParseAddress(const std::string& url) {
    Address a;
    std::string rest;
    auto startsWith = [&](const char* prefix) {
        std::size_t n = std::char_traits<char>::length(prefix);
        if (url.size() < n) return false;
        for (std::size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        rest = url.substr(n);
        return true;
    };
    if (startsWith("wss://"))
        a.secure = true;
    else if (!startsWith("ws://"))
        return std::nullopt;
    for (char c : rest)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return std::nullopt;
    std::size_t pathStart = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, pathStart);
    a.target = pathStart == std::string::npos ? "/" : rest.substr(pathStart);
    if (a.target.find('#') != std::string::npos) a.target.erase(a.target.find('#'));
    if (a.target.empty() || a.target[0] != '/') a.target.insert(0, "/");
    if (authority.find('@') != std::string::npos) return std::nullopt;
    std::string portText;
    if (!authority.empty() && authority[0] == '[') {
        std::size_t close = authority.find(']');
        if (close == std::string::npos) return std::nullopt;
        a.host = authority.substr(1, close - 1);
        std::string after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') return std::nullopt;
            portText = after.substr(1);
            if (portText.empty()) return std::nullopt;
        }
    } else {
        std::size_t colon = authority.find(':');
        a.host = authority.substr(0, colon);
        if (colon != std::string::npos) {
            portText = authority.substr(colon + 1);
            if (portText.empty()) return std::nullopt;
        }
    }
    if (a.host.empty()) return std::nullopt;
    if (!portText.empty()) {
        if (!IsDigits(portText) || std::stoi(portText) < 1 || std::stoi(portText) > 65535)
            return std::nullopt;
        a.port = portText;
    } else {
        a.port = a.secure ? "443" : "80";
    }
    bool defaultPort = a.port == (a.secure ? "443" : "80");
    std::string hostPart = a.host.find(':') != std::string::npos ? "[" + a.host + "]" : a.host;
    a.hostHeader = defaultPort ? hostPart : hostPart + ":" + a.port;
    return a;
}

bool IsIpLiteral(const std::string& host) {
    beast::error_code ec;
    asio::ip::make_address(host, ec);
    return !ec;
}

// ---- The network thread ----------------------------------------------------------------

class Connection;

// Never destroyed: a handle the game still holds at exit must find its io_context alive.
struct Network {
    std::mutex mutex;
    asio::io_context* ioc = new asio::io_context(1);
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> guard;
    std::thread thread;
    std::vector<std::weak_ptr<Connection>> connections;
    std::string extraCaFile;
};

Network& Net() {
    static Network* network = new Network;
    return *network;
}

asio::io_context& RunningContext() {
    Network& net = Net();
    std::lock_guard lock(net.mutex);
    if (!net.thread.joinable()) {
        net.ioc->restart();
        net.guard.emplace(asio::make_work_guard(*net.ioc));
        net.thread = std::thread([ioc = net.ioc] { ioc->run(); });
    }
    return *net.ioc;
}

// ---- One connection --------------------------------------------------------------------

// The part of a connection that does not depend on the stream type: listener, state, send
// queue and the one failure path. Everything but the atomics and the listener lives on the
// network thread.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(asio::io_context& ioc, std::string url, Address address, std::vector<std::string> subProtocols)
        : ioc(ioc),
          url(std::move(url)),
          address(std::move(address)),
          subProtocols(std::move(subProtocols)),
          resolver(ioc),
          deadline(ioc) {}
    virtual ~Connection() = default;

    void SetListener(WebSocketListener l) {
        std::lock_guard lock(listenerMutex);
        listener = std::move(l);
    }
    void SetReportPings(bool report) { reportPings = report; }
    bool IsOpen() const { return open; }

    void ConnectAsync() {
        asio::post(ioc, [self = shared_from_this()] { self->Start(); });
    }

    void Send(std::vector<std::uint8_t> bytes, bool binary, std::function<void(bool)> done) {
        auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
        asio::post(ioc, [self = shared_from_this(), shared, binary, done = std::move(done)]() mutable {
            self->Enqueue(Outgoing{std::move(shared), binary, std::move(done)});
        });
    }

    void Close() {
        // Set at once, so that what the network thread has not raised yet stays unraised.
        if (closeRequested.exchange(true)) return;
        asio::post(ioc, [self = shared_from_this()] { self->BeginClose(); });
    }

    // The user's last handle is gone: nobody is listening any more.
    void Abandon() {
        {
            std::lock_guard lock(listenerMutex);
            listener = {};
        }
        Close();
    }

    // Runtime shutdown: end at once, tell nobody.
    void Silence() {
        {
            std::lock_guard lock(listenerMutex);
            listener = {};
        }
        closeRequested = true;
        asio::post(ioc, [self = shared_from_this()] {
            self->silenced = true;
            self->Finish({}, {});
        });
    }

protected:
    enum class Phase { Idle, Connecting, Open, Closing, Closed };
    struct Outgoing {
        // Shared with the write in flight, which may outlive the queue.
        std::shared_ptr<const std::vector<std::uint8_t>> bytes;
        bool binary;
        std::function<void(bool)> done;
    };

    // Steps of the stream type.
    virtual void DoConnect(const tcp::resolver::results_type& results) = 0;
    virtual void DoRead() = 0;
    virtual void DoWrite(const Outgoing& message) = 0;
    virtual void DoClose() = 0;
    virtual void TearDown() = 0;

    void Start() {
        if (phase != Phase::Idle) {
            Debug::LogWarning("WebSocket " + url + ": ConnectAsync called twice; ignored");
            return;
        }
        if (closeRequested) return Finish({}, {});
        phase = Phase::Connecting;
        deadline.expires_after(std::chrono::milliseconds(connectTimeoutMs.load()));
        deadline.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (ec || self->phase != Phase::Connecting) return;
            self->timedOut = true;
            self->resolver.cancel();
            self->TearDown();
        });
        resolver.async_resolve(
            address.host, address.port,
            [self = shared_from_this()](beast::error_code ec, tcp::resolver::results_type results) {
                if (ec) return self->Fail("resolve", ec);
                if (!self->Proceed()) return;
                self->DoConnect(results);
            });
    }

    // Whether a connect step goes on: a Close() that came in meanwhile ends it here.
    bool Proceed() {
        if (closeRequested) {
            Finish({}, {});
            return false;
        }
        return phase == Phase::Connecting;
    }

    void Opened() {
        deadline.cancel();
        phase = Phase::Open;
        open = true;
        Raise([](WebSocketListener& l) {
            if (l.onOpen) l.onOpen();
        });
        DoRead();
        if (!queue.empty()) DoWrite(queue.front());
    }

    void Received(std::vector<std::uint8_t> data, bool binary) {
        if (closeRequested) return;
        WebSocketMessage message{binary ? WebSocketMessageKind::Binary : WebSocketMessageKind::Text,
                                 std::move(data)};
        Raise([&](WebSocketListener& l) {
            if (l.onMessage) l.onMessage(message);
        });
    }

    void PingReceived(beast::string_view payload) {
        if (!reportPings || closeRequested) return;
        WebSocketMessage message{WebSocketMessageKind::Ping,
                                 std::vector<std::uint8_t>(payload.begin(), payload.end())};
        Raise([&](WebSocketListener& l) {
            if (l.onMessage) l.onMessage(message);
        });
    }

    void Enqueue(Outgoing message) {
        if (phase != Phase::Open || closeRequested) {
            if (message.done) message.done(false);
            return;
        }
        queue.push_back(std::move(message));
        if (queue.size() == 1) DoWrite(queue.front());
    }

    void Written(beast::error_code ec) {
        if (queue.empty()) return;  // failed and cleared by Finish already
        Outgoing message = std::move(queue.front());
        queue.pop_front();
        if (message.done) message.done(!ec);
        if (ec) return Fail("write", ec);
        if (!queue.empty() && phase == Phase::Open) DoWrite(queue.front());
    }

    void BeginClose() {
        switch (phase) {
            case Phase::Idle:
                return Finish({}, {});
            case Phase::Connecting:
                resolver.cancel();
                TearDown();
                return;
            case Phase::Open:
                phase = Phase::Closing;
                open = false;
                // A peer that never answers the close must not hold the connection open.
                deadline.expires_after(std::chrono::seconds(WebSocketClient::CLOSE_TIMEOUT_SECONDS));
                deadline.async_wait([self = shared_from_this()](beast::error_code ec) {
                    if (!ec) self->Finish({}, {});
                });
                DoClose();
                return;
            case Phase::Closing:
            case Phase::Closed:
                return;
        }
    }

    // The read loop ended, or a step failed: the one failure path.
    void Fail(const char* step, beast::error_code ec, const std::string& detail = {}) {
        if (phase == Phase::Closed) return;
        if (ec == websocket::error::closed) return Finish(ClosedReason(), {});
        if (closeRequested) return Finish({}, {});
        std::string message;
        if (timedOut) {
            message = "timed out after " + Seconds(connectTimeoutMs) + " (" + step + ")";
        } else if (ec == websocket::error::message_too_big) {
            message = "a message over " + std::to_string(WebSocketClient::MAX_MESSAGE_BYTES) +
                      " bytes; connection closed";
        } else if (ec == beast::error::timeout) {
            message = "no answer for " + Seconds(idleTimeoutMs) + "; connection closed";
        } else {
            message = std::string(step) + ": " + ec.message() + detail;
        }
        Debug::Log("WebSocket " + url + ": " + message);
        Finish({}, message);
    }

    void Finish(const std::string& reason, const std::string& error) {
        if (phase == Phase::Closed) return;
        phase = Phase::Closed;
        open = false;
        deadline.cancel();
        resolver.cancel();
        TearDown();
        auto pending = std::move(queue);
        queue.clear();
        if (!silenced)
            for (auto& message : pending)
                if (message.done) message.done(false);
        if (!error.empty() && !closeRequested) {
            Raise([&](WebSocketListener& l) {
                if (l.onError) l.onError(error);
            });
        }
        closeRequested = true;
        Raise([&](WebSocketListener& l) {
            if (l.onClose) l.onClose(reason);
        });
    }

    virtual std::string ClosedReason() = 0;

    // Listeners run with the lock held, so a handle dropped on another thread waits for the
    // callback in progress instead of freeing what it uses; the lock is recursive for a
    // listener that drops its own handle. The copy keeps a listener that is replaced from
    // inside itself alive until it returns.
    template <class F>
    void Raise(F&& call) {
        std::lock_guard lock(listenerMutex);
        WebSocketListener current = listener;
        call(current);
        WakeUp::Notify();  // what the listener recorded is read on the main thread, maybe asleep
    }

    asio::io_context& ioc;
    std::string url;
    Address address;
    std::vector<std::string> subProtocols;
    tcp::resolver resolver;
    asio::steady_timer deadline;
    Phase phase = Phase::Idle;
    bool timedOut = false;
    bool silenced = false;
    std::deque<Outgoing> queue;
    std::atomic<bool> open{false};
    std::atomic<bool> closeRequested{false};
    std::atomic<bool> reportPings{false};

private:
    std::recursive_mutex listenerMutex;
    WebSocketListener listener;
};

template <class Stream>
class StreamConnection : public Connection {
public:
    template <class... StreamArgs>
    StreamConnection(asio::io_context& ioc, std::string url, Address address,
                     std::vector<std::string> subProtocols, std::shared_ptr<ssl::context> tls,
                     StreamArgs&&... streamArgs)
        : Connection(ioc, std::move(url), std::move(address), std::move(subProtocols)),
          tls(std::move(tls)),
          ws(std::forward<StreamArgs>(streamArgs)...) {}

private:
    static constexpr bool SECURE = std::is_same_v<Stream, SecureStream>;

    std::shared_ptr<StreamConnection> Self() {
        return std::static_pointer_cast<StreamConnection>(shared_from_this());
    }

    void DoConnect(const tcp::resolver::results_type& results) override {
        beast::get_lowest_layer(ws).async_connect(
            results, [self = Self()](beast::error_code ec, const tcp::endpoint&) {
                if (ec) return self->Fail("connect", ec);
                if (!self->Proceed()) return;
                beast::error_code ignored;
                beast::get_lowest_layer(self->ws).socket().set_option(tcp::no_delay(true), ignored);
                if constexpr (SECURE)
                    self->DoTlsHandshake();
                else
                    self->DoUpgrade();
            });
    }

    void DoTlsHandshake() {
        if constexpr (SECURE) {
            auto& tlsStream = ws.next_layer();
            // SNI carries names only; an address literal is checked against the certificate's IPs.
            if (!IsIpLiteral(address.host))
                SSL_set_tlsext_host_name(tlsStream.native_handle(), address.host.c_str());
            tlsStream.set_verify_mode(ssl::verify_peer);
            tlsStream.set_verify_callback(ssl::host_name_verification(address.host));
            tlsStream.async_handshake(ssl::stream_base::client, [self = Self()](beast::error_code ec) {
                if (ec) return self->Fail("TLS handshake", ec, self->VerifyDetail());
                if (!self->Proceed()) return;
                self->DoUpgrade();
            });
        }
    }

    std::string VerifyDetail() {
        if constexpr (SECURE) {
            long result = SSL_get_verify_result(ws.next_layer().native_handle());
            if (result != X509_V_OK) return std::string(" (") + X509_verify_cert_error_string(result) + ")";
        }
        return {};
    }

    void DoUpgrade() {
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = std::chrono::milliseconds(connectTimeoutMs.load());
        timeouts.idle_timeout = std::chrono::milliseconds(idleTimeoutMs.load());
        timeouts.keep_alive_pings = true;
        ws.set_option(timeouts);
        ws.read_message_max(WebSocketClient::MAX_MESSAGE_BYTES);
        std::string protocols;
        for (const auto& p : subProtocols) protocols += (protocols.empty() ? "" : ", ") + p;
        ws.set_option(websocket::stream_base::decorator([protocols](websocket::request_type& request) {
            request.set(http::field::user_agent, USER_AGENT);
            if (!protocols.empty()) request.set(http::field::sec_websocket_protocol, protocols);
        }));
        // Beast answers pings itself; this only tells the listener. The connection outlives
        // the callback: it is only called from a read, which holds the connection.
        ws.control_callback([this](websocket::frame_type kind, beast::string_view payload) {
            if (kind == websocket::frame_type::ping) PingReceived(payload);
        });
        ws.async_handshake(address.hostHeader, address.target, [self = Self()](beast::error_code ec) {
            if (ec) return self->Fail("upgrade", ec);
            if (!self->Proceed()) return;
            self->Opened();
        });
    }

    void DoRead() override {
        ws.async_read(buffer, [self = Self()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
    }

    void OnRead(beast::error_code ec) {
        if (ec) return Fail("read", ec);
        if (phase == Phase::Closed) return;
        auto data = buffer.cdata();
        auto* begin = static_cast<const std::uint8_t*>(data.data());
        std::vector<std::uint8_t> bytes(begin, begin + data.size());
        buffer.consume(buffer.size());
        Received(std::move(bytes), ws.got_binary());
        if (phase == Phase::Open || phase == Phase::Closing) DoRead();
    }

    void DoWrite(const Outgoing& message) override {
        ws.binary(message.binary);
        ws.async_write(
            asio::buffer(*message.bytes),
            [self = Self(), bytes = message.bytes](beast::error_code ec, std::size_t) { self->Written(ec); });
    }

    void DoClose() override {
        ws.async_close(websocket::close_code::normal, [self = Self()](beast::error_code ec) {
            // The read loop sees the peer's answer too; whichever comes first ends it.
            self->Finish({}, {});
        });
    }

    void TearDown() override { beast::get_lowest_layer(ws).close(); }

    std::string ClosedReason() override { return std::string(ws.reason().reason.c_str()); }

    std::shared_ptr<ssl::context> tls;  // before ws: the stream uses it
    Stream ws;
    beast::flat_buffer buffer;
};

std::shared_ptr<ssl::context> MakeTlsContext() {
    auto context = std::make_shared<ssl::context>(ssl::context::tls_client);
    context->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                         ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
    beast::error_code ec;
    context->set_default_verify_paths(ec);
    if (ec) Debug::LogWarning("WebSocket: the system certificate store could not be loaded: " + ec.message());
    std::string extra;
    {
        std::lock_guard lock(Net().mutex);
        extra = Net().extraCaFile;
    }
    if (!extra.empty()) {
        context->load_verify_file(extra, ec);
        if (ec) Debug::LogError("WebSocket: extra CA file " + extra + " could not be read: " + ec.message());
    }
    return context;
}

// ---- The user's handle -----------------------------------------------------------------

// What the game holds. Dropping the last handle ends the connection quietly; pending steps
// keep the connection itself alive until they have run.
class ClientHandle final : public WebSocketClient {
public:
    ClientHandle(std::string url, std::vector<std::string> subProtocols)
        : url(std::move(url)), subProtocols(std::move(subProtocols)) {}
    ~ClientHandle() override {
        if (connection) connection->Abandon();
    }

    void SetListener(WebSocketListener l) override {
        listener = l;
        if (connection) connection->SetListener(std::move(l));
    }
    void SetReportPings(bool report) override {
        reportPings = report;
        if (connection) connection->SetReportPings(report);
    }

    void ConnectAsync() override {
        if (connection || failedEarly) {
            Debug::LogWarning("WebSocket " + url + ": ConnectAsync called twice; ignored");
            return;
        }
        std::optional<Address> address = ParseAddress(url);
        asio::io_context& ioc = RunningContext();
        if (!address) {
            failedEarly = true;
            Debug::Log("WebSocket: not a ws:// or wss:// address: \"" + url + "\"");
            // Raised on the network thread like every other event.
            asio::post(ioc, [l = listener, url = url] {
                if (l.onError) l.onError("not a ws:// or wss:// address: " + url);
                if (l.onClose) l.onClose("");
            });
            return;
        }
        if (address->secure) {
            auto tls = MakeTlsContext();
            connection = std::make_shared<StreamConnection<SecureStream>>(ioc, url, *address, subProtocols,
                                                                          tls, ioc, *tls);
        } else {
            connection = std::make_shared<StreamConnection<PlainStream>>(ioc, url, *address, subProtocols,
                                                                         nullptr, ioc);
        }
        connection->SetListener(listener);
        connection->SetReportPings(reportPings);
        {
            std::lock_guard lock(Net().mutex);
            auto& all = Net().connections;
            std::erase_if(all, [](const auto& weak) { return weak.expired(); });
            all.push_back(connection);
        }
        connection->ConnectAsync();
    }

    void SendAsync(std::vector<std::uint8_t> bytes, std::function<void(bool ok)> done) override {
        Send(std::move(bytes), true, std::move(done));
    }
    void SendTextAsync(std::string text, std::function<void(bool ok)> done) override {
        Send(std::vector<std::uint8_t>(text.begin(), text.end()), false, std::move(done));
    }

    void Close() override {
        if (connection) {
            connection->Close();
        } else if (!closed && !failedEarly) {
            // Never connected: the close is still the last event.
            closed = true;
            failedEarly = true;
            asio::post(RunningContext(), [l = listener] {
                if (l.onClose) l.onClose("");
            });
        }
    }

    bool IsOpen() const override { return connection && connection->IsOpen(); }

private:
    void Send(std::vector<std::uint8_t> bytes, bool binary, std::function<void(bool)> done) {
        if (connection) return connection->Send(std::move(bytes), binary, std::move(done));
        if (done) asio::post(RunningContext(), [done = std::move(done)] { done(false); });
    }

    std::string url;
    std::vector<std::string> subProtocols;
    WebSocketListener listener;
    bool reportPings = false;
    bool failedEarly = false;
    bool closed = false;
    std::shared_ptr<Connection> connection;
};

}  // namespace

std::shared_ptr<WebSocketClient> WebSocketClient::Create(const std::string& url,
                                                         std::vector<std::string> subProtocols) {
    return std::make_shared<ClientHandle>(url, std::move(subProtocols));
}

void WebSocketClient::SetExtraCaFile(const std::string& path) {
    std::lock_guard lock(Net().mutex);
    Net().extraCaFile = path;
}

void WebSocketClient::SetTimeoutsForTests(long connectMs, long idleMs) {
    connectTimeoutMs = connectMs > 0 ? connectMs : CONNECT_TIMEOUT_SECONDS * 1000L;
    idleTimeoutMs = idleMs > 0 ? idleMs : IDLE_TIMEOUT_SECONDS * 1000L;
}

void WebSocketClient::Shutdown() {
    Network& net = Net();
    std::vector<std::shared_ptr<Connection>> live;
    {
        std::lock_guard lock(net.mutex);
        if (!net.thread.joinable()) return;
        if (net.thread.get_id() == std::this_thread::get_id()) {
            Debug::LogError("WebSocketClient::Shutdown called on the network thread; ignored");
            return;
        }
        for (auto& weak : net.connections)
            if (auto connection = weak.lock()) live.push_back(std::move(connection));
        net.connections.clear();
    }
    for (auto& connection : live) connection->Silence();
    live.clear();
    // The thread runs its steps in order: once this runs, every connection has ended. Beast's
    // idle timers are still pending then and would hold the loop for up to half the idle
    // time, so the loop is stopped instead of drained; what is left runs (and finds its
    // connection closed) when a later connection starts the thread again.
    auto silenced = std::make_shared<std::promise<void>>();
    asio::post(*net.ioc, [silenced] { silenced->set_value(); });
    silenced->get_future().wait_for(SHUTDOWN_DRAIN_TIMEOUT);
    std::lock_guard lock(net.mutex);
    net.guard.reset();
    net.ioc->stop();
    net.thread.join();
}

}  // namespace platform
