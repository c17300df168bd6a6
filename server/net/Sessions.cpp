// The only Beast translation unit of the server: HTTP sessions (the lookups,
// /metrics and the upgrade) and WebSocket sessions, each over plain TCP or TLS.
// Asio does not compile as C++20 unless <utility> comes first: keep this block apart.
#include <utility>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include "server/net/Sessions.h"

#include "server/config/ServerConfig.h"
#include "server/game/Protocol.h"
#include "server/http/HttpRoutes.h"
#include "server/log/Log.h"
#include "server/metrics/Metrics.h"
#include "server/net/AddressLimiter.h"
#include "server/net/NoThrow.h"
#include "server/net/Outbox.h"
#include "server/net/RateLimiter.h"
#include "server/net/ReadableSocket.h"
#include "server/net/ServerContext.h"
#include "server/net/SmallQueue.h"
#include "server/net/TextRequests.h"
#include "server/net/WebSocketFrames.h"
#include "server/storage/StorageService.h"

#include <algorithm>
#include <array>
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
// A network thread's read scratch: one read takes this much of what is waiting.
constexpr size_t READ_SCRATCH_BYTES = 64 * 1024;
// One write gathers queued frames up to this much (a larger single frame goes whole).
constexpr size_t WRITE_BATCH_BYTES = 64 * 1024;
// A TLS connection reads into a buffer of its own, this much at a time.
constexpr size_t TLS_READ_BYTES = 2048;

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
    return ec == asio::error::operation_aborted || ec == asio::error::eof ||
           ec == asio::error::bad_descriptor || ec == beast::error::timeout ||
           ec == asio::error::connection_reset || ec == http::error::end_of_stream ||
           ec == asio::ssl::error::stream_truncated || ec == asio::error::broken_pipe ||
           ec == asio::error::not_connected;
}

// One failure path per connection: expected closes stay quiet.
void Fail(const char* where, const beast::error_code& ec, const std::string& address) {
    if (IsQuietError(ec)) return;
    LogInfo("connection_error", {{"where", where}, {"address", address}, {"error", ec.message()}});
}

// Bytes of one network thread's reads and writes. A read lands here, every
// whole frame in it is handled in place, and only a frame cut in two by the
// read is copied into the connection; a write gathers every queued frame here
// and the connection keeps only what the kernel did not take at once. So an
// idle connection holds no buffer at all.
std::vector<uint8_t>& ReadScratch(size_t atLeast) {
    thread_local std::vector<uint8_t> scratch;
    if (scratch.size() < atLeast) scratch.resize(atLeast);
    return scratch;
}

std::vector<uint8_t>& WriteScratch() {
    thread_local std::vector<uint8_t> scratch;
    return scratch;
}

template <class Stream>
constexpr bool IS_PLAIN = std::is_same_v<Stream, ReadableSocket>;

template <class Stream>
tcp::socket& SocketOf(Stream& stream) {
    if constexpr (IS_PLAIN<Stream>)
        return stream;
    else
        return beast::get_lowest_layer(stream).socket();
}

template <class Stream>
class WebSocketSession;

// The game's handle on a session: frames go through the outbox of the
// session's network thread (or, without one, a post of their own each).
template <class Stream>
class SessionLink final : public PlayerLink {
public:
    SessionLink(std::weak_ptr<WebSocketSession<Stream>> session, Outbox* outbox)
        : session(std::move(session)), outbox(outbox) {}
    void Send(Frame frame) override {
        auto s = session.lock();
        if (!s) return;
        const auto sentAt = GameClock::now();
        if (outbox) return outbox->Push({std::move(s), std::move(frame), sentAt});
        s->Post(
            [s, frame = std::move(frame), sentAt]() mutable { s->Enqueue(std::move(frame), false, sentAt); });
    }
    void Close() override {
        auto s = session.lock();
        if (!s) return;
        if (outbox) return outbox->Push({std::move(s), nullptr, {}});
        s->Post([s] { s->CloseGracefully(); });
    }

private:
    std::weak_ptr<WebSocketSession<Stream>> session;
    Outbox* const outbox;
};

// The outbox of the network thread an executor belongs to.
Outbox* OutboxOf(ServerContext& context, const asio::any_io_executor& executor) {
    const auto* own = &asio::query(executor, asio::execution::context);
    for (Outbox* outbox : context.outboxes)
        if (static_cast<const asio::execution_context*>(&outbox->Context()) == own) return outbox;
    return nullptr;
}

// One WebSocket connection after its upgrade, framed by WebSocketReader and
// WsServerHeader over the bare socket (or TLS stream). Every read takes all the
// kernel holds and handles each whole frame in it; every write sends all queued
// frames at once, first straight from the thread's scratch and only for what
// the kernel did not take through an asynchronous write.
template <class Stream>
class WebSocketSession final : public FrameSink,
                               public std::enable_shared_from_this<WebSocketSession<Stream>> {
public:
    WebSocketSession(Stream&& stream, AddressSlot slot, ServerContext& context)
        : stream(std::move(stream)),
          idleTimer(SocketOf(this->stream).get_executor()),
          slot(std::move(slot)),
          context(context),
          id(context.nextSession++),
          reader(size_t(context.config.maxMessageBytes)),
          frameRate(context.config.gameFramesPerSecond, context.config.gameFramesBurst),
          moveRate(context.config.movesPerSecond, context.config.movesBurst),
          textRate(context.config.textRequestsPerSecond, context.config.textRequestsBurst) {}

    // `early` holds bytes the client sent behind its upgrade request.
    void Start(std::vector<uint8_t> early) {
        if constexpr (IS_PLAIN<Stream>) {
            beast::error_code ec;
            stream.non_blocking(true, ec);  // reads and writes tried at once never wait
            if (ec) {
                Fail("ws_setup", ec, slot.Address());
                return CloseSocket();
            }
        }
        ServerMetrics().connectionsOpen++;
        ServerMetrics().connectionsTotal++;
        accepted = true;
        link = std::make_shared<SessionLink<Stream>>(this->weak_from_this(),
                                                     OutboxOf(context, SocketOf(stream).get_executor()));
        context.sessions.Add(id, link);
        context.game.Connect(id, link);
        if (context.stopping) CloseGracefully();
        lastTraffic = std::chrono::steady_clock::now();
        WatchIdle();
        inbound = std::move(early);
        if constexpr (IS_PLAIN<Stream>) {
            // Input may have come in while the upgrade's answer was written:
            // read before waiting.
            return ReadAvailable();
        } else {
            if (!inbound.empty()) {
                tlsFilled = inbound.size();
                return OnTlsRead({}, 0);
            }
        }
        DoRead();
    }

    template <class F>
    void Post(F&& f) {
        asio::post(SocketOf(stream).get_executor(), std::forward<F>(f));
    }

    // On the session's thread. A reader too slow to keep its queue short is cut
    // off: buffering for it without end would let one client exhaust the server.
    // `sentAt`: when the game sent it, for the send-queue latency (unset for replies of our own).
    // `schedule`: post the write (false: the caller flushes). False when dropped.
    bool Enqueue(Frame data, bool text, GameClock::time_point sentAt = {}, bool schedule = true) {
        if (finished || closeQueued || cutOff) return false;
        if (queue.size() >= size_t(context.config.outgoingQueueFrames)) {
            ServerMetrics().slowReadersClosed++;
            CutOff("slow_reader_closed");
            return false;
        }
        queue.push_back({std::move(data), text ? WsOpcode::Text : WsOpcode::Binary, sentAt});
        if (schedule) ScheduleFlush();
        return true;
    }

    bool Deliver(Frame frame, GameClock::time_point sentAt) override {
        if (!Enqueue(std::move(frame), false, sentAt, false) || writing || flushScheduled) return false;
        flushScheduled = true;
        return true;
    }

    void FlushBatch() override {
        flushScheduled = false;
        Flush();
    }

    void CloseGracefully() override {
        if (finished) return;
        QueueClose(context.stopping ? WsClose::GOING_AWAY : WsClose::NORMAL, "", false);
    }

private:
    friend class ReadableSocket::Wait<WebSocketSession>;

    struct Outgoing {
        Frame data;
        WsOpcode opcode;
        GameClock::time_point sentAt{};
    };
    // A text request waiting for its turn, parsed on arrival. Error replies in a
    // row are one entry with a count, so a full queue stays the size it is.
    struct PendingText {
        TextRequest request;
        int count = 1;
    };

    // Largest frame a read may leave cut in two, plus a read's worth after it.
    size_t ReadBytes() const {
        return std::max<size_t>(READ_SCRATCH_BYTES, 2 * (size_t(context.config.maxMessageBytes) + 14));
    }

    void WatchIdle() {
        const auto limit = std::chrono::seconds(context.config.idleTimeoutSeconds);
        if (!ArmTimer(idleTimer, std::max<std::chrono::steady_clock::duration>(
                                     limit / 4, std::chrono::milliseconds(100))))
            return CloseSocket();
        idleTimer.async_wait([self = this->shared_from_this(), limit](beast::error_code ec) {
            if (ec || self->socketClosed) return;
            const auto now = std::chrono::steady_clock::now();
            // Once our close frame is queued, writing it and the peer's answer have
            // the handshake time-out between them.
            if (self->closeQueued && now - self->closeQueuedAt >
                                         std::chrono::seconds(self->context.config.handshakeTimeoutSeconds))
                return self->CloseSocket();
            if (self->finished || now - self->lastTraffic < limit) return self->WatchIdle();
            LogDebug("idle_closed",
                     {{"session", std::to_string(self->id)}, {"address", self->slot.Address()}});
            self->CloseSocket();
        });
    }

    void DoRead() {
        if constexpr (IS_PLAIN<Stream>) {
            // The last read drained the socket: wait for the next edge, no syscall.
            stream.WaitReadable(readable, this->shared_from_this());
        } else {
            // TLS keeps its records inside the stream: read into a buffer of our own.
            if (inbound.size() < tlsFilled + TLS_READ_BYTES) inbound.resize(tlsFilled + TLS_READ_BYTES);
            stream.async_read_some(
                asio::buffer(inbound.data() + tlsFilled, inbound.size() - tlsFilled),
                beast::bind_front_handler(&WebSocketSession::OnTlsRead, this->shared_from_this()));
        }
    }

    void OnReadable(beast::error_code ec) {
        if (ec) return ReadFailed(ec);
        ServerMetrics().socketReadWakeups++;
        ReadAvailable();
    }

    // Reads into the thread's scratch, after the part of a frame kept from
    // before, until a read comes back short (the kernel held nothing more) or
    // would block, handling every whole frame after each read.
    void ReadAvailable() {
        auto& scratch = ReadScratch(ReadBytes());
        size_t have = inbound.size();
        std::copy(inbound.begin(), inbound.end(), scratch.begin());
        std::vector<uint8_t>().swap(inbound);
        // Bytes that came behind the upgrade request may hold whole frames.
        if (have > 0 && !HandleScratch(scratch, have)) return StopReading();
        for (;;) {
            beast::error_code ec;
            const size_t room = scratch.size() - have;
            const size_t n = stream.read_some(asio::buffer(scratch.data() + have, room), ec);
            if (ec == asio::error::would_block || ec == asio::error::try_again) break;
            if (ec) return ReadFailed(ec);
            lastTraffic = std::chrono::steady_clock::now();
            have += n;
            if (!HandleScratch(scratch, have)) return StopReading();
            if (n < room) break;
        }
        inbound.assign(scratch.begin(), scratch.begin() + std::ptrdiff_t(have));
        DoRead();
    }

    // Handles the whole frames in the first `have` bytes of `scratch` and moves
    // what is left of a frame to its front; false once nothing more is read.
    bool HandleScratch(std::vector<uint8_t>& scratch, size_t& have) {
        const size_t used = HandleInput(std::span<uint8_t>(scratch.data(), have));
        if (!Reading()) return false;
        std::copy(scratch.begin() + std::ptrdiff_t(used), scratch.begin() + std::ptrdiff_t(have),
                  scratch.begin());
        have -= used;
        return true;
    }

    void OnTlsRead(beast::error_code ec, size_t n) {
        if (ec) return ReadFailed(ec);
        ServerMetrics().socketReadWakeups++;
        lastTraffic = std::chrono::steady_clock::now();
        tlsFilled += n;
        const size_t used = HandleInput(std::span<uint8_t>(inbound.data(), tlsFilled));
        if (!Reading()) return StopReading();
        inbound.erase(inbound.begin(), inbound.begin() + std::ptrdiff_t(used));
        tlsFilled -= used;
        DoRead();
    }

    void ReadFailed(const beast::error_code& ec) {
        Fail("ws_read", ec, slot.Address());
        CloseSocket();
        Finish();
    }

    bool Reading() const { return !finished && !cutOff && !readDone; }

    // Nothing more is read. A connection cut off, or whose close is sent, goes now;
    // one answering the peer's close or a framing error goes once that is written.
    void StopReading() {
        std::vector<uint8_t>().swap(inbound);
        if (cutOff) Finish();
    }

    // Handles the whole frames at the start of `input`; returns the bytes they took.
    size_t HandleInput(std::span<uint8_t> input) {
        size_t used = 0;
        while (Reading()) {
            size_t n = 0;
            const WsEvent e = reader.Next(input.subspan(used), n);
            used += n;
            switch (e.kind) {
                case WsEvent::NeedMore:
                    return used;
                case WsEvent::Fragment:
                case WsEvent::Pong:
                    break;
                case WsEvent::Ping:
                    // Pings share the frame rate, and their pongs the queue limit.
                    if (closeQueued || !frameRate.Take()) break;
                    if (queue.size() >= size_t(context.config.outgoingQueueFrames)) {
                        ServerMetrics().slowReadersClosed++;
                        CutOff("slow_reader_closed");
                        break;
                    }
                    QueueControl(WsOpcode::Pong, e.payload);
                    break;
                case WsEvent::Message:
                    // After our close frame nothing the peer sends is handled.
                    if (closeQueued || refusing) break;
                    if (e.text)
                        HandleText(
                            std::string(reinterpret_cast<const char*>(e.payload.data()), e.payload.size()));
                    else
                        HandleBinary(e.payload);
                    break;
                case WsEvent::Close:
                    readDone = true;
                    // The answer to our own close completes the handshake; else answer it.
                    EndWithClose(e.code == WsClose::NO_STATUS ? WsClose::NORMAL : e.code);
                    break;
                case WsEvent::Error:
                    readDone = true;
                    if (e.code == WsClose::TOO_BIG)
                        LogInfo("message_too_big",
                                {{"session", std::to_string(id)}, {"address", slot.Address()}});
                    else
                        LogInfo("bad_framing", {{"session", std::to_string(id)},
                                                {"address", slot.Address()},
                                                {"close_code", std::to_string(e.code)}});
                    EndWithClose(e.code);
                    break;
            }
        }
        return used;
    }

    // Nothing more is read: our close frame (`code`, unless one is on its way
    // already) goes out and the socket closes once it is written.
    void EndWithClose(uint16_t code) {
        if (closeSent)
            CloseSocket();
        else if (closeQueued)
            dropAfterClose = true;
        else
            QueueClose(code, "", true);
        Finish();
    }

    // A pending read then ends with an error and Finish follows. A close that
    // fails (the descriptor already gone) leaves nothing more to do.
    void CloseSocket() {
        socketClosed = true;
        CancelTimer(idleTimer);
        beast::error_code ignored;
        SocketOf(stream).close(ignored);
    }

    // After the last close frame: the sending side shuts, and what the peer still
    // sends is read and thrown away until it closes too, so closing our end
    // never resets the connection before the peer has read our close frame.
    void Drain() {
        if constexpr (IS_PLAIN<Stream>) {
            beast::error_code ignored;
            stream.shutdown(tcp::socket::shutdown_send, ignored);
            stream.async_wait(tcp::socket::wait_read,
                              [self = this->shared_from_this()](beast::error_code ec) {
                                  if (ec || self->socketClosed) return self->CloseSocket();
                                  auto& scratch = ReadScratch(self->ReadBytes());
                                  for (;;) {
                                      beast::error_code e;
                                      const size_t n = self->stream.read_some(asio::buffer(scratch), e);
                                      if (e == asio::error::would_block || e == asio::error::try_again)
                                          return self->Drain();
                                      if (e) return self->CloseSocket();
                                      if (n < scratch.size()) return self->Drain();
                                  }
                              });
        } else {
            CloseSocket();
        }
    }

    // Drops the connection at once; frames already read but not handled are not.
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
        if (finished) return;
        QueueClose(WsClose::POLICY, reason, false);
    }

    void HandleBinary(std::span<const uint8_t> frame) {
        ServerMetrics().framesReceived++;
        // A move is never dropped: a client that loses moves loses on time without
        // knowing why. One over its own limit closes the connection, saying so.
        if (IsMoveFrame(frame)) {
            if (!moveRate.Take()) {
                ServerMetrics().floodsClosed++;
                return CloseForPolicy("move_flood_closed", "too many moves");
            }
            return Deliver(frame, lastTraffic);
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
        Deliver(frame, {});
    }

    void Deliver(std::span<const uint8_t> frame, GameClock::time_point moveReadAt) {
        auto decoded = DecodeClientFrame(frame, context.config.payloadKey);
        if (!decoded.message) return Drop(decoded.reason.c_str());
        context.game.Deliver(id, std::move(decoded.message), moveReadAt);
    }

    void HandleText(std::string text) {
        if (IsKeepAlive(text)) return;  // "ping" is answered by nothing, by design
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

    // Pongs and the close frame: outside the queue limit, which is for the game's messages.
    void QueueControl(WsOpcode opcode, std::span<const uint8_t> payload) {
        if (cutOff) return;
        queue.push_back(
            {std::make_shared<const std::vector<uint8_t>>(payload.begin(), payload.end()), opcode, {}});
        ScheduleFlush();
    }

    // The close frame goes after every message queued before it; nothing after it.
    // `thenDrop`: the socket closes once it is written (answering the peer's close,
    // or a framing error) instead of waiting for the peer's answer.
    void QueueClose(uint16_t code, std::string_view reason, bool thenDrop) {
        if (closeQueued || cutOff) return;
        closeQueued = true;
        closeQueuedAt = std::chrono::steady_clock::now();
        dropAfterClose = thenDrop;
        const auto payload = WsClosePayload(code, reason);
        QueueControl(WsOpcode::Close, payload);
    }

    // Frames queued by the handlers that run before this one leave with it.
    void ScheduleFlush() {
        if (writing || flushScheduled) return;
        flushScheduled = true;
        Post([self = this->shared_from_this()] {
            self->flushScheduled = false;
            self->Flush();
        });
    }

    // Gathers queued frames into `out` (at most WRITE_BATCH_BYTES unless one frame is larger).
    void Gather(std::vector<uint8_t>& out) {
        out.clear();
        GameClock::time_point now{};
        while (!queue.empty() && (out.empty() || out.size() < WRITE_BATCH_BYTES)) {
            Outgoing& next = queue.front();
            uint8_t header[WS_MAX_HEADER];
            const size_t n = WsServerHeader(next.opcode, next.data->size(), header);
            out.insert(out.end(), header, header + n);
            out.insert(out.end(), next.data->begin(), next.data->end());
            const bool close = next.opcode == WsOpcode::Close;
            if (next.sentAt != GameClock::time_point{}) {
                if (now == GameClock::time_point{}) now = GameClock::now();
                ServerMetrics().sendQueue.Observe(now - next.sentAt);
            }
            queue.pop_front();
            if (close) {
                closeInBatch = true;
                queue.clear();  // nothing may follow a close frame
                break;
            }
        }
    }

    void Flush() {
        if (writing || cutOff || queue.empty()) return;
        ServerMetrics().socketWrites++;
        if constexpr (IS_PLAIN<Stream>) {
            auto& out = WriteScratch();
            Gather(out);
            beast::error_code ec;
            size_t n = stream.write_some(asio::buffer(out), ec);
            if (ec == asio::error::would_block || ec == asio::error::try_again) {
                n = 0;
                ec = {};
            }
            if (ec) return OnWrite(ec, 0);
            if (n == out.size()) return Written();
            // The kernel's buffer is full: the rest waits in the connection's own buffer.
            outbound.assign(out.begin() + std::ptrdiff_t(n), out.end());
        } else {
            Gather(outbound);
        }
        writing = true;
        asio::async_write(stream, asio::buffer(outbound),
                          beast::bind_front_handler(&WebSocketSession::OnWrite, this->shared_from_this()));
    }

    void OnWrite(beast::error_code ec, size_t) {
        writing = false;
        std::vector<uint8_t>().swap(outbound);
        if (ec) {
            Fail("ws_write", ec, slot.Address());
            CloseSocket();
            return Finish();
        }
        Written();
    }

    void Written() {
        if (closeInBatch) {
            closeInBatch = false;
            closeSent = true;
            if (dropAfterClose) {
                Finish();
                Drain();
            }
            return;
        }
        if (!queue.empty()) Flush();
    }

    // The game learns the connection is gone. Its socket closes now unless our
    // close frame is still to be written and answered.
    void Finish() {
        if (finished) return;
        finished = true;
        if (!closeQueued) CloseSocket();
        if (!accepted) return;
        ServerMetrics().connectionsOpen--;
        context.sessions.Remove(id);
        context.game.Disconnect(id);
    }

    Stream stream;
    asio::steady_timer idleTimer;
    std::chrono::steady_clock::time_point lastTraffic{}, closeQueuedAt{};
    AddressSlot slot;
    ServerContext& context;
    const SessionId id;
    std::shared_ptr<SessionLink<Stream>> link;
    WebSocketReader reader;
    ReadableSocket::Wait<WebSocketSession> readable;  // plain sockets' wait for input
    std::vector<uint8_t> inbound;                     // a frame cut in two by a read (TLS: the read buffer)
    size_t tlsFilled = 0;                             // bytes of `inbound` read so far (TLS only)
    std::vector<uint8_t> outbound;                    // what a write in flight still sends
    SmallQueue<Outgoing> queue;
    SmallQueue<PendingText> textQueue;
    RateLimiter frameRate, moveRate, textRate;
    int strikes = 0, textStrikes = 0;
    int logBudget = LOGGED_DROPS_PER_SESSION;
    bool accepted = false, writing = false, flushScheduled = false, finished = false, textBusy = false;
    bool closeQueued = false, closeInBatch = false, closeSent = false, dropAfterClose = false;
    bool readDone = false, socketClosed = false;  // the peer's close or a framing error: nothing more is read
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
            if (req[http::field::sec_websocket_version] != "13")
                return Reply(req, {426, "text/plain; charset=utf-8", "WebSocket version 13 only\n"}, false);
            const std::string key(req[http::field::sec_websocket_key]);
            if (!IsValidWsKey(key))
                return Reply(req, {400, "text/plain; charset=utf-8", "bad Sec-WebSocket-Key\n"}, false);
            return Upgrade(key);
        }
        ServerMetrics().httpRequests++;
        if (req.method() != http::verb::get && req.method() != http::verb::head)
            return Reply(req, {405, "text/plain; charset=utf-8", "only GET\n"}, false);
        Reply(req, context.routes.Get(std::string(req.target()), slot.Address()), req.keep_alive());
    }

    // No extension or subprotocol is offered: the client's frames are plain RFC 6455.
    void Upgrade(const std::string& key) {
        auto response = std::make_shared<std::string>(
            "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Accept: " +
            WsAcceptKey(key) + "\r\nServer: gomoku-server\r\n\r\n");
        asio::async_write(stream, asio::buffer(*response),
                          [self = this->shared_from_this(), response](beast::error_code ec, size_t) {
                              if (ec) return Fail("ws_accept", ec, self->slot.Address());
                              self->StartWebSocket();
                          });
    }

    void StartWebSocket() {
        slot.HandshakeDone();
        // Frames the client sent right behind its request are already in our buffer.
        const auto* data = static_cast<const uint8_t*>(buffer.data().data());
        std::vector<uint8_t> early(data, data + buffer.size());
        if constexpr (std::is_same_v<Stream, TlsStream>) {
            beast::get_lowest_layer(stream).expires_never();  // the WebSocket keeps its own time-outs
            std::make_shared<WebSocketSession<TlsStream>>(std::move(stream), std::move(slot), context)
                ->Start(std::move(early));
        } else {
            // The bare socket: the session needs none of tcp_stream's timers.
            std::make_shared<WebSocketSession<ReadableSocket>>(ReadableSocket(stream.release_socket()),
                                                               std::move(slot), context)
                ->Start(std::move(early));
        }
    }

    void Reply(const http::request<http::string_body>& req, HttpReply reply, bool keepAlive) {
        auto res =
            std::make_shared<http::response<http::string_body>>(http::status(reply.status), req.version());
        res->set(http::field::server, "gomoku-server");
        res->set(http::field::content_type, reply.contentType);
        res->set(http::field::cache_control,
                 reply.contentType == "image/png" ? "public, max-age=86400" : "no-store");
        if (reply.status == 426) res->set(http::field::sec_websocket_version, "13");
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
