// The only Beast translation unit of the server: HTTP sessions (the lookups,
// /metrics and the upgrade) and WebSocket sessions, each over plain TCP or TLS.
// Asio does not compile as C++20 unless <utility> comes first: keep this block apart.
#include <utility>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "server/net/Sessions.h"

#include "server/config/ServerConfig.h"
#include "server/game/Protocol.h"
#include "server/http/HttpRoutes.h"
#include "server/log/Log.h"
#include "server/metrics/Metrics.h"
#include "server/net/AddressLimiter.h"
#include "server/net/NoThrow.h"
#include "server/net/RateLimiter.h"
#include "server/net/ServerContext.h"
#include "server/net/SmallQueue.h"
#include "server/net/TextRequests.h"
#include "server/storage/StorageService.h"

#include <algorithm>
#include <deque>

namespace GomokuServer {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using PlainStream = beast::tcp_stream;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

constexpr size_t HTTP_HEADER_LIMIT = 8192;
constexpr int LOGGED_DROPS_PER_SESSION = 20;  // a flood must not flood the log too
// Beast allocates this per connection on its first write (4 KiB by default);
// our messages are a few hundred bytes at most.
constexpr size_t WRITE_BUFFER_BYTES = 512;

// Holds one connection's place in the AddressLimiter for as long as it lives,
// and how to close the connection while its handshake is unfinished, should a
// newcomer need the place. The session that owns the socket sets that (the
// HTTP session, then the WebSocket session); both it and the close run on the
// connection's own network thread.
class AddressSlot {
public:
    using Closer = std::shared_ptr<std::function<void()>>;

    AddressSlot(AddressLimiter& limiter, std::string address, AddressLimiter::HandshakeId handshake,
                asio::any_io_executor executor)
        : limiter(&limiter),
          address(std::move(address)),
          handshake(handshake),
          closer(std::make_shared<std::function<void()>>()) {
        limiter.SetCloser(handshake, [closer = closer, executor] {
            asio::post(executor, [closer] {
                if (*closer) (*closer)();
            });
        });
    }
    AddressSlot(AddressSlot&& o) noexcept
        : limiter(std::exchange(o.limiter, nullptr)),
          address(std::move(o.address)),
          handshake(o.handshake),
          handshaking(o.handshaking),
          closer(std::move(o.closer)) {}
    AddressSlot(const AddressSlot&) = delete;
    ~AddressSlot() {
        if (limiter) limiter->Close(address, handshaking, handshake);
    }
    void OnReplaced(std::function<void()> close) {
        if (closer) *closer = std::move(close);
    }
    void HandshakeDone() {
        if (limiter && handshaking) limiter->HandshakeDone(address, handshake);
        handshaking = false;
        // A replacement posted just before is too late now; the posted call keeps
        // its own reference, so the connection need not keep this one.
        if (closer) *closer = nullptr;
        closer.reset();
    }
    const std::string& Address() const { return address; }

private:
    AddressLimiter* limiter;
    std::string address;
    AddressLimiter::HandshakeId handshake;
    bool handshaking = true;
    Closer closer;
};

// The time a handshake may take: short while many are unfinished, so
// connections that never finish theirs give their places back soon.
std::chrono::seconds HandshakeTimeout(ServerContext& context) {
    const auto& c = context.config;
    return std::chrono::seconds(context.limiter.UnderPressure()
                                    ? std::min(c.pressureHandshakeTimeoutSeconds, c.handshakeTimeoutSeconds)
                                    : c.handshakeTimeoutSeconds);
}

void LogReplaced(const std::string& address) {
    ServerMetrics().handshakesReplaced++;
    LogDebug("handshake_replaced", {{"address", address}});
}

bool IsQuietError(const beast::error_code& ec) {
    return ec == websocket::error::closed || ec == asio::error::operation_aborted || ec == asio::error::eof ||
           ec == beast::error::timeout || ec == asio::error::connection_reset ||
           ec == http::error::end_of_stream || ec == asio::ssl::error::stream_truncated ||
           ec == asio::error::broken_pipe || ec == asio::error::not_connected;
}

// One failure path per connection: expected closes stay quiet.
void Fail(const char* where, const beast::error_code& ec, const std::string& address) {
    if (IsQuietError(ec)) return;
    LogInfo("connection_error", {{"where", where}, {"address", address}, {"error", ec.message()}});
}

template <class Stream>
class WebSocketSession;

// The game's handle on a session: posts onto the session's strand.
template <class Stream>
class SessionLink final : public PlayerLink {
public:
    explicit SessionLink(std::weak_ptr<WebSocketSession<Stream>> session) : session(std::move(session)) {}
    void Send(Frame frame) override {
        if (auto s = session.lock())
            s->Post([s, frame = std::move(frame)]() mutable { s->Enqueue(std::move(frame), false); });
    }
    void Close() override {
        if (auto s = session.lock()) s->Post([s] { s->CloseGracefully(); });
    }

private:
    std::weak_ptr<WebSocketSession<Stream>> session;
};

template <class Stream>
class WebSocketSession : public std::enable_shared_from_this<WebSocketSession<Stream>> {
public:
    WebSocketSession(Stream&& stream, AddressSlot slot, ServerContext& context)
        : ws(std::move(stream)),
          idleTimer(ws.get_executor()),
          slot(std::move(slot)),
          context(context),
          id(context.nextSession++),
          frameRate(context.config.gameFramesPerSecond, context.config.gameFramesBurst),
          moveRate(context.config.movesPerSecond, context.config.movesBurst),
          textRate(context.config.textRequestsPerSecond, context.config.textRequestsBurst) {}

    template <class Body>
    void Run(http::request<Body> request) {
        const auto& c = context.config;
        // Beast's idle time-out re-arms a timer on every read; our own watch below
        // costs one timer wake-up per quarter of the time-out instead.
        websocket::stream_base::timeout timeouts{HandshakeTimeout(context), websocket::stream_base::none(),
                                                 false};
        ws.set_option(timeouts);
        ws.read_message_max(size_t(c.maxMessageBytes));
        ws.auto_fragment(false);
        ws.write_buffer_bytes(WRITE_BUFFER_BYTES);
        ws.set_option(websocket::stream_base::decorator(
            [](websocket::response_type& res) { res.set(http::field::server, "gomoku-server"); }));
        slot.OnReplaced([weak = this->weak_from_this()] {
            if (auto self = weak.lock()) {
                LogReplaced(self->slot.Address());
                self->CloseSocket();
            }
        });
        ws.async_accept(request,
                        beast::bind_front_handler(&WebSocketSession::OnAccept, this->shared_from_this()));
    }

    template <class F>
    void Post(F&& f) {
        asio::post(ws.get_executor(), std::forward<F>(f));
    }

    // On the session strand. A reader too slow to keep its queue short is cut off:
    // buffering for it without end would let one client exhaust the server.
    void Enqueue(Frame data, bool text) {
        if (finished || closing || cutOff) return;
        if (queue.size() >= size_t(context.config.outgoingQueueFrames)) {
            ServerMetrics().slowReadersClosed++;
            return CutOff("slow_reader_closed");
        }
        queue.push_back({std::move(data), text});
        if (!writing) DoWrite();
    }

    void CloseGracefully() {
        if (finished || closing) return;
        closePending = true;
        if (!writing) DoClose();
    }

private:
    struct Outgoing {
        Frame data;
        bool text;
    };
    // A text request waiting for its turn, parsed on arrival. Error replies in a
    // row are one entry with a count, so a full queue stays the size it is.
    struct PendingText {
        TextRequest request;
        int count = 1;
    };

    void OnAccept(beast::error_code ec) {
        slot.HandshakeDone();
        if (ec) return Fail("ws_accept", ec, slot.Address());
        accepted = true;
        ServerMetrics().connectionsOpen++;
        ServerMetrics().connectionsTotal++;
        link = std::make_shared<SessionLink<Stream>>(this->weak_from_this());
        context.sessions.Add(id, link);
        context.game.Connect(id, link);
        if (context.stopping) CloseGracefully();
        lastTraffic = std::chrono::steady_clock::now();
        WatchIdle();
        DoRead();
    }

    void WatchIdle() {
        const auto limit = std::chrono::seconds(context.config.idleTimeoutSeconds);
        if (!ArmTimer(idleTimer, std::max<std::chrono::steady_clock::duration>(
                                     limit / 4, std::chrono::milliseconds(100))))
            return CloseSocket();
        idleTimer.async_wait([self = this->shared_from_this(), limit](beast::error_code ec) {
            if (ec || self->finished) return;
            if (std::chrono::steady_clock::now() - self->lastTraffic < limit) return self->WatchIdle();
            LogDebug("idle_closed",
                     {{"session", std::to_string(self->id)}, {"address", self->slot.Address()}});
            self->CloseSocket();
        });
    }

    void DoRead() {
        ws.async_read(buffer, beast::bind_front_handler(&WebSocketSession::OnRead, this->shared_from_this()));
    }

    void OnRead(beast::error_code ec, size_t) {
        lastTraffic = std::chrono::steady_clock::now();
        if (ec) {
            if (ec == websocket::error::message_too_big)
                LogInfo("message_too_big", {{"session", std::to_string(id)}, {"address", slot.Address()}});
            else
                Fail("ws_read", ec, slot.Address());
            return Finish();
        }
        if (cutOff) return Finish();
        const auto* data = static_cast<const uint8_t*>(buffer.data().data());
        const size_t size = buffer.size();
        if (ws.got_text())
            HandleText(std::string(reinterpret_cast<const char*>(data), size));
        else
            HandleBinary(std::span<const uint8_t>(data, size));
        buffer.consume(buffer.size());
        if (!finished) DoRead();
    }

    // The pending read then ends with an error and Finish follows. A close that
    // fails (the descriptor already gone) leaves nothing more to do.
    void CloseSocket() {
        beast::error_code ignored;
        beast::get_lowest_layer(ws).socket().close(ignored);
    }

    // Drops the connection at once; messages Beast had already buffered are not handled.
    void CutOff(const char* event) {
        cutOff = true;
        LogInfo(event, {{"session", std::to_string(id)}, {"address", slot.Address()}});
        CloseSocket();
    }

    void Drop(const char* reason) {
        ServerMetrics().framesDropped++;
        if (logBudget > 0) {
            --logBudget;
            LogInfo("frame_dropped",
                    {{"session", std::to_string(id)}, {"address", slot.Address()}, {"reason", reason}});
        }
    }

    // Closes with a reason the client sees in the close frame; frames still
    // arriving meanwhile are not handled.
    void CloseForPolicy(const char* event, const char* reason) {
        refusing = true;
        LogInfo(event, {{"session", std::to_string(id)}, {"address", slot.Address()}, {"reason", reason}});
        if (finished || closing) return;
        closeReason = reason;
        closePending = true;
        if (!writing) DoClose();
    }

    void HandleBinary(std::span<const uint8_t> frame) {
        ServerMetrics().framesReceived++;
        if (refusing) return;
        // A move is never dropped: a client that loses moves loses on time without
        // knowing why. One over its own limit closes the connection, saying so.
        if (IsMoveFrame(frame)) {
            if (!moveRate.Take()) {
                ServerMetrics().floodsClosed++;
                return CloseForPolicy("move_flood_closed", "too many moves");
            }
            return Deliver(frame);
        }
        if (!frameRate.Take()) {
            Drop("over the frame rate");
            // A client that keeps flooding after its burst is spent is cut off.
            if (++strikes > 2 * context.config.gameFramesBurst) {
                ServerMetrics().floodsClosed++;
                CutOff("flood_closed");
            }
            return;
        }
        strikes = 0;
        Deliver(frame);
    }

    void Deliver(std::span<const uint8_t> frame) {
        auto decoded = DecodeClientFrame(frame, context.config.payloadKey);
        if (!decoded.message) return Drop(decoded.reason.c_str());
        context.game.Deliver(id, std::move(decoded.message));
    }

    void HandleText(std::string text) {
        if (refusing || IsKeepAlive(text)) return;  // "ping" is answered by nothing, by design
        // Over the rate a request is refused with a reply all the same: the client
        // holds every later request until this one is answered. One that keeps
        // asking far over the rate is cut off, like a frame flood.
        const bool refused = !textRate.Take();
        if (!refused)
            textStrikes = 0;
        else if (++textStrikes > 2 * context.config.textRequestsBurst) {
            ServerMetrics().floodsClosed++;
            return CutOff("text_flood_closed");
        }
        // While storage is slow, requests wait here; past the depth limit they
        // are answered with an error, still in their turn.
        TextRequest request;
        if (refused)
            request = {std::nullopt, "too many requests"};
        else if (textQueue.size() >= size_t(context.config.maxQueuedTextRequests))
            request = {std::nullopt, "too many requests waiting"};
        else
            request = ParseTextRequest(text);
        if (!request.rankingDays && !textQueue.empty() && !textQueue.back().request.rankingDays &&
            textQueue.back().request.error == request.error)
            ++textQueue.back().count;
        else
            textQueue.push_back({std::move(request), 1});
        PumpText();
    }

    // Text requests are answered strictly in the order received, one at a time.
    void PumpText() {
        while (!textBusy && !textQueue.empty() && !finished && !cutOff) {
            PendingText& next = textQueue.front();
            ServerMetrics().textRequests++;
            if (!next.request.rankingDays) {
                auto reply = ErrorReply(next.request.error);
                if (--next.count == 0) textQueue.pop_front();
                Enqueue(std::make_shared<const std::vector<uint8_t>>(reply.begin(), reply.end()), true);
                continue;
            }
            const int days = *next.request.rankingDays;
            textQueue.pop_front();
            textBusy = true;
            context.storage.Ranking(
                days, [self = this->shared_from_this()](std::shared_ptr<const std::string> json) {
                    self->Post([self, json] {
                        self->textBusy = false;
                        self->Enqueue(
                            std::make_shared<const std::vector<uint8_t>>(json->begin(), json->end()), true);
                        self->PumpText();
                    });
                });
        }
    }

    void DoWrite() {
        writing = true;
        ws.text(queue.front().text);
        ws.async_write(asio::buffer(*queue.front().data),
                       beast::bind_front_handler(&WebSocketSession::OnWrite, this->shared_from_this()));
    }

    void OnWrite(beast::error_code ec, size_t) {
        writing = false;
        if (ec) {
            Fail("ws_write", ec, slot.Address());
            return Finish();
        }
        queue.pop_front();
        if (!queue.empty()) return DoWrite();
        if (closePending) DoClose();
    }

    void DoClose() {
        closing = true;
        websocket::close_reason reason(context.stopping ? websocket::close_code::going_away
                                                        : websocket::close_code::normal);
        if (closeReason) reason = websocket::close_reason(websocket::close_code::policy_error, closeReason);
        ws.async_close(reason, [self = this->shared_from_this()](beast::error_code) {});
    }

    void Finish() {
        if (finished) return;
        finished = true;
        CancelTimer(idleTimer);
        if (!accepted) return;
        ServerMetrics().connectionsOpen--;
        context.sessions.Remove(id);
        context.game.Disconnect(id);
    }

    websocket::stream<Stream> ws;
    asio::steady_timer idleTimer;
    std::chrono::steady_clock::time_point lastTraffic{};
    beast::flat_buffer buffer;
    AddressSlot slot;
    ServerContext& context;
    const SessionId id;
    std::shared_ptr<SessionLink<Stream>> link;
    SmallQueue<Outgoing> queue;
    SmallQueue<PendingText> textQueue;
    RateLimiter frameRate, moveRate, textRate;
    const char* closeReason = nullptr;  // set for a close the client is told the reason of
    int strikes = 0, textStrikes = 0;
    int logBudget = LOGGED_DROPS_PER_SESSION;
    bool accepted = false, writing = false, closePending = false, closing = false, finished = false,
         textBusy = false;
    bool cutOff = false;
    bool refusing = false;  // closing for a broken limit: nothing more is handled
};

template <class Stream>
class HttpSession : public std::enable_shared_from_this<HttpSession<Stream>> {
public:
    HttpSession(Stream&& stream, AddressSlot slot, ServerContext& context)
        : stream(std::move(stream)), slot(std::move(slot)), context(context) {}

    void Run() {
        slot.OnReplaced([weak = this->weak_from_this()] {
            if (auto self = weak.lock()) {
                LogReplaced(self->slot.Address());
                beast::error_code ignored;
                beast::get_lowest_layer(self->stream).socket().close(ignored);
            }
        });
        if constexpr (std::is_same_v<Stream, TlsStream>) {
            beast::get_lowest_layer(stream).expires_after(HandshakeTimeout(context));
            stream.async_handshake(
                asio::ssl::stream_base::server,
                beast::bind_front_handler(&HttpSession::OnTlsHandshake, this->shared_from_this()));
        } else {
            DoRead();
        }
    }

private:
    void OnTlsHandshake(beast::error_code ec) {
        if (ec) return Fail("tls_handshake", ec, slot.Address());
        DoRead();
    }

    void DoRead() {
        parser.emplace();
        parser->header_limit(HTTP_HEADER_LIMIT);
        parser->body_limit(size_t(context.config.maxMessageBytes));
        beast::get_lowest_layer(stream).expires_after(HandshakeTimeout(context));
        http::async_read(stream, buffer, *parser,
                         beast::bind_front_handler(&HttpSession::OnRead, this->shared_from_this()));
    }

    bool OriginAllowed(const http::request<http::string_body>& req) const {
        auto origin = req.find(http::field::origin);
        if (origin == req.end()) return true;  // native clients send none
        const auto& allowed = context.config.allowedOrigins;
        return std::find(allowed.begin(), allowed.end(), std::string(origin->value())) != allowed.end();
    }

    void OnRead(beast::error_code ec, size_t) {
        if (ec) return Fail("http_read", ec, slot.Address());
        auto req = parser->release();
        if (websocket::is_upgrade(req)) {
            if (!OriginAllowed(req)) {
                LogInfo("origin_refused",
                        {{"address", slot.Address()}, {"origin", std::string(req[http::field::origin])}});
                return Reply(req, {403, "text/plain; charset=utf-8", "origin not allowed\n"}, false);
            }
            beast::get_lowest_layer(stream).expires_never();  // the WebSocket keeps its own time-outs
            std::make_shared<WebSocketSession<Stream>>(std::move(stream), std::move(slot), context)
                ->Run(std::move(req));
            return;
        }
        ServerMetrics().httpRequests++;
        if (req.method() != http::verb::get && req.method() != http::verb::head)
            return Reply(req, {405, "text/plain; charset=utf-8", "only GET\n"}, false);
        Reply(req, context.routes.Get(std::string(req.target()), slot.Address()), req.keep_alive());
    }

    void Reply(const http::request<http::string_body>& req, HttpReply reply, bool keepAlive) {
        auto res =
            std::make_shared<http::response<http::string_body>>(http::status(reply.status), req.version());
        res->set(http::field::server, "gomoku-server");
        res->set(http::field::content_type, reply.contentType);
        res->set(http::field::cache_control,
                 reply.contentType == "image/png" ? "public, max-age=86400" : "no-store");
        res->keep_alive(keepAlive);
        if (req.method() != http::verb::head) res->body() = std::move(reply.body);
        res->prepare_payload();
        http::async_write(
            stream, *res, [self = this->shared_from_this(), res, keepAlive](beast::error_code ec, size_t) {
                if (ec) return Fail("http_write", ec, self->slot.Address());
                if (keepAlive) return self->DoRead();
                beast::error_code ignored;
                beast::get_lowest_layer(self->stream).socket().shutdown(tcp::socket::shutdown_send, ignored);
            });
    }

    Stream stream;
    beast::flat_buffer buffer;
    std::optional<http::request_parser<http::string_body>> parser;
    AddressSlot slot;
    ServerContext& context;
};

}  // namespace

void StartSession(tcp::socket socket, std::string address, uint64_t handshake, ServerContext& context,
                  asio::ssl::context* tls) {
    AddressSlot slot(context.limiter, std::move(address), handshake, socket.get_executor());
    beast::tcp_stream stream(std::move(socket));
    if (tls)
        std::make_shared<HttpSession<TlsStream>>(TlsStream(std::move(stream), *tls), std::move(slot), context)
            ->Run();
    else
        std::make_shared<HttpSession<PlainStream>>(std::move(stream), std::move(slot), context)->Run();
}

}  // namespace GomokuServer
