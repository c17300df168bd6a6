// hiredis's asynchronous context on an Asio io_context: hiredis asks for read and
// write interest on its socket, a posix::stream_descriptor waits for readiness and
// hands control back to hiredis. hiredis owns (and closes) the socket.
// Asio does not compile as C++20 unless <utility> comes first: keep this block apart.
#include <utility>

#include <boost/asio.hpp>

#include "server/cluster/RedisClient.h"

#include "server/log/Log.h"
#include "server/net/NoThrow.h"

#include <hiredis/async.h>
#include <hiredis/hiredis.h>

#include <poll.h>
#include <sys/ioctl.h>

#include <algorithm>

namespace GomokuServer {
namespace {

namespace asio = boost::asio;

constexpr auto FIRST_RETRY = std::chrono::milliseconds(100);
constexpr auto LAST_RETRY = std::chrono::milliseconds(2000);

}  // namespace

// Reads in a row from one readiness before the loop gives other handlers a turn.
constexpr int MAX_READS_PER_TURN = 64;

// One live hiredis context and the descriptor that watches its socket.
struct RedisConnection {
    RedisConnection(asio::io_context& io, redisAsyncContext* ac) : ac(ac), socket(io) {}
    redisAsyncContext* ac;
    asio::posix::stream_descriptor socket;
    bool wantRead = false, wantWrite = false;
    bool readArmed = false, writeArmed = false, writePosted = false;
    bool alive = true;
    std::shared_ptr<RedisConnection> self;  // kept while hiredis holds the context
};

struct RedisClient::Impl : std::enable_shared_from_this<Impl> {
    Impl(asio::io_context& io, std::string host, int port, std::string name, RedisClient& owner)
        : io(io), host(std::move(host)), port(port), name(std::move(name)), owner(owner), retry(io) {}

    asio::io_context& io;
    const std::string host;
    const int port;
    const std::string name;
    RedisClient& owner;
    asio::steady_timer retry;
    std::chrono::milliseconds backoff = FIRST_RETRY;
    std::shared_ptr<RedisConnection> connection;
    bool connected = false;
    bool stopped = false;
    bool everConnected = false;
    std::vector<std::string> channels;
    std::function<void(const std::string&, const std::string&)> onMessage;

    void Connect() {
        if (stopped) return;
        redisAsyncContext* ac = redisAsyncConnect(host.c_str(), port);
        if (!ac || ac->err) {
            LogWarn("redis_connect_failed",
                    {{"connection", name}, {"error", ac ? ac->errstr : "out of memory"}});
            if (ac) redisAsyncFree(ac);
            return ScheduleRetry();
        }
        auto c = std::make_shared<RedisConnection>(io, ac);
        c->self = c;
        boost::system::error_code ec;
        c->socket.assign(ac->c.fd, ec);
        if (ec) {
            c->self.reset();
            redisAsyncFree(ac);
            return ScheduleRetry();
        }
        connection = c;
        ac->data = this;
        ac->ev.data = c.get();
        ac->ev.addRead = [](void* p) { Want(static_cast<RedisConnection*>(p), true, true); };
        ac->ev.delRead = [](void* p) { static_cast<RedisConnection*>(p)->wantRead = false; };
        ac->ev.addWrite = [](void* p) { Want(static_cast<RedisConnection*>(p), false, true); };
        ac->ev.delWrite = [](void* p) { static_cast<RedisConnection*>(p)->wantWrite = false; };
        ac->ev.cleanup = [](void* p) { Release(static_cast<RedisConnection*>(p)); };
        redisAsyncSetConnectCallback(ac, [](const redisAsyncContext* ac, int status) {
            static_cast<Impl*>(ac->data)->OnConnect(status == REDIS_OK, ac->errstr);
        });
        redisAsyncSetDisconnectCallback(
            ac, [](const redisAsyncContext* ac, int) { static_cast<Impl*>(ac->data)->OnLost(ac->errstr); });
    }

    // The descriptor is edge-triggered: a wait completes on a change of state, not on a
    // state. So a socket that is writable already would keep a write waiting until the
    // next reply or ACK (tens of milliseconds under delayed ACKs), and bytes left in the
    // socket after a read would wait for more to arrive. Hence: writes are tried at once
    // (commands of one handler go out together) and wait only when the socket is full;
    // reads go on while the socket holds bytes.
    static void Want(RedisConnection* c, bool read, bool) {
        if (read) {
            c->wantRead = true;
            return Arm(c, true);
        }
        c->wantWrite = true;
        if (c->writePosted || c->writeArmed) return;
        c->writePosted = true;
        auto keep = c->self;
        asio::post(c->socket.get_executor(), [keep] {
            RedisConnection* c = keep.get();
            c->writePosted = false;
            if (!c->alive || !c->wantWrite) return;
            redisAsyncHandleWrite(c->ac);
            if (c->alive && c->wantWrite) Arm(c, false);  // the socket is full: wait for room
        });
    }

    static void ReadAll(RedisConnection* c) {
        for (int i = 0; i < MAX_READS_PER_TURN && c->alive && c->wantRead; ++i) {
            redisAsyncHandleRead(c->ac);
            int pending = 0;
            if (!c->alive || ioctl(c->ac->c.fd, FIONREAD, &pending) != 0 || pending <= 0) return;
        }
        if (c->alive && c->wantRead) {
            auto keep = c->self;  // more to read: after the other handlers waiting
            asio::post(c->socket.get_executor(), [keep] { ReadAll(keep.get()); });
        }
    }

    static void Arm(RedisConnection* c, bool read) {
        bool& armed = read ? c->readArmed : c->writeArmed;
        if (armed || !c->alive) return;
        armed = true;
        auto keep = c->self;
        c->socket.async_wait(
            read ? asio::posix::descriptor_base::wait_read : asio::posix::descriptor_base::wait_write,
            [keep, read](boost::system::error_code ec) {
                RedisConnection* c = keep.get();
                (read ? c->readArmed : c->writeArmed) = false;
                if (ec || !c->alive) return;
                if (read ? !c->wantRead : !c->wantWrite) return;
                if (read)
                    ReadAll(c);
                else
                    redisAsyncHandleWrite(c->ac);
                // The context may have been freed inside hiredis (cleanup ran).
                if (c->alive && (read ? c->wantRead : c->wantWrite)) Arm(c, read);
            });
    }

    // hiredis frees the context: stop watching, but leave the socket to hiredis to close.
    static void Release(RedisConnection* c) {
        c->alive = false;
        c->wantRead = c->wantWrite = false;
        boost::system::error_code ec;
        c->socket.cancel(ec);
        try {
            c->socket.release();
        } catch (const std::exception&) {  // nothing to give back: hiredis closes the socket either way
        }
        auto keep = std::move(c->self);  // the last owner may be a pending wait's handler
        asio::post(c->socket.get_executor(), [keep] {});
    }

    void OnConnect(bool ok, const char* error) {
        if (!ok) {
            connection.reset();  // hiredis frees the context after this callback
            if (!stopped) {
                if (backoff == FIRST_RETRY || everConnected)
                    LogWarn("redis_unreachable", {{"connection", name}, {"error", error ? error : "?"}});
                ScheduleRetry();
            }
            return;
        }
        connected = true;
        everConnected = true;
        backoff = FIRST_RETRY;
        LogInfo("redis_connected", {{"connection", name}, {"host", host}, {"port", std::to_string(port)}});
        if (!channels.empty()) SendSubscribe();
        if (owner.onConnected) owner.onConnected();
    }

    void OnLost(const char* error) {
        const bool was = connected;
        connected = false;
        connection.reset();
        if (stopped) return;
        LogWarn("redis_lost", {{"connection", name}, {"error", error && *error ? error : "closed"}});
        if (was && owner.onDisconnected) owner.onDisconnected();
        ScheduleRetry();
    }

    void ScheduleRetry() {
        if (stopped) return;
        ArmTimer(retry, backoff);
        backoff = std::min(backoff * 2, LAST_RETRY);
        std::weak_ptr<Impl> weak = weak_from_this();
        retry.async_wait([weak](boost::system::error_code ec) {
            auto self = weak.lock();
            if (!ec && self) self->Connect();
        });
    }

    void SendSubscribe() {
        std::vector<const char*> argv{"SUBSCRIBE"};
        std::vector<size_t> lengths{9};
        for (const auto& c : channels) {
            argv.push_back(c.data());
            lengths.push_back(c.size());
        }
        redisAsyncCommandArgv(
            connection->ac,
            [](redisAsyncContext* ac, void* r, void*) {
                auto* reply = static_cast<redisReply*>(r);
                if (!reply || reply->type != REDIS_REPLY_ARRAY || reply->elements != 3) return;
                const redisReply* kind = reply->element[0];
                if (kind->type != REDIS_REPLY_STRING || std::string(kind->str, kind->len) != "message")
                    return;
                auto* self = static_cast<Impl*>(ac->data);
                if (!self->onMessage) return;
                self->onMessage(std::string(reply->element[1]->str, reply->element[1]->len),
                                std::string(reply->element[2]->str, reply->element[2]->len));
            },
            nullptr, int(argv.size()), argv.data(), lengths.data());
    }

    void Stop() {
        stopped = true;
        boost::system::error_code ec;
        CancelTimer(retry);
        if (connection && connection->alive) {
            redisAsyncContext* ac = connection->ac;
            connected = false;
            redisAsyncFree(ac);  // pending callbacks get null replies
        }
        connection.reset();
    }
};

RedisClient::RedisClient(asio::io_context& io, std::string host, int port, std::string name)
    : impl(std::make_shared<Impl>(io, std::move(host), port, std::move(name), *this)) {}

RedisClient::~RedisClient() {
    impl->Stop();
}

void RedisClient::Start() {
    impl->stopped = false;
    impl->Connect();
}

void RedisClient::Stop() {
    impl->Stop();
}

void RedisClient::Flush(std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        auto c = impl->connection;
        if (!impl->connected || !c || !c->alive || !c->wantWrite) return;
        redisAsyncHandleWrite(c->ac);
        if (!c->alive || !c->wantWrite) return;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        pollfd p{c->ac->c.fd, POLLOUT, 0};
        poll(&p, 1, int(left.count()));
    }
}

bool RedisClient::Connected() const {
    return impl->connected;
}

void RedisClient::Command(const std::vector<std::string>& args, ReplyHandler done) {
    if (!impl->connected || !impl->connection || !impl->connection->alive) {
        if (done) done(nullptr);
        return;
    }
    std::vector<const char*> argv;
    std::vector<size_t> lengths;
    for (const auto& a : args) {
        argv.push_back(a.data());
        lengths.push_back(a.size());
    }
    auto* handler = done ? new ReplyHandler(std::move(done)) : nullptr;
    const int rc = redisAsyncCommandArgv(
        impl->connection->ac,
        [](redisAsyncContext*, void* reply, void* privdata) {
            auto* h = static_cast<ReplyHandler*>(privdata);
            if (!h) return;
            (*h)(static_cast<const redisReply*>(reply));
            delete h;
        },
        handler, int(argv.size()), argv.data(), lengths.data());
    if (rc != REDIS_OK && handler) {
        (*handler)(nullptr);
        delete handler;
    }
}

void RedisClient::Subscribe(std::vector<std::string> channels,
                            std::function<void(const std::string&, const std::string&)> onMessage) {
    impl->channels = std::move(channels);
    impl->onMessage = std::move(onMessage);
    if (impl->connected && impl->connection && impl->connection->alive) impl->SendSubscribe();
}

}  // namespace GomokuServer
