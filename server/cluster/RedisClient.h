#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace boost::asio {
class io_context;
}

struct redisReply;

namespace GomokuServer {

// One connection to Redis through hiredis's asynchronous API, driven by an Asio
// io_context (the game's): no thread of its own, and every callback runs on that
// context. It reconnects with back-off whenever the connection fails or drops.
// A subscription, once made, is made again after each reconnect.
class RedisClient {
public:
    // A reply, or null when the command failed (not connected, or the connection dropped).
    using ReplyHandler = std::function<void(const redisReply*)>;

    RedisClient(boost::asio::io_context& io, std::string host, int port, std::string name);
    ~RedisClient();
    RedisClient(const RedisClient&) = delete;
    RedisClient& operator=(const RedisClient&) = delete;

    // Connects (and keeps reconnecting); call on the io_context's thread, as every other call.
    void Start();
    // Drops the connection and stops reconnecting.
    void Stop();
    // Writes what commands are still buffered, waiting at most `limit`; for a
    // shutdown, once the io_context no longer runs.
    void Flush(std::chrono::milliseconds limit);
    bool Connected() const;

    // Binary-safe arguments. When not connected `done` gets null at once.
    void Command(const std::vector<std::string>& args, ReplyHandler done = {});
    // Turns this connection into a subscriber of `channels`: `onMessage(channel, payload)`
    // for every message. Only SUBSCRIBE may be sent on it afterwards.
    void Subscribe(std::vector<std::string> channels,
                   std::function<void(const std::string&, const std::string&)> onMessage);

    // Called on every (re)connection and every loss of it.
    std::function<void()> onConnected;
    std::function<void()> onDisconnected;

private:
    struct Impl;
    std::shared_ptr<Impl> impl;
};

}  // namespace GomokuServer
