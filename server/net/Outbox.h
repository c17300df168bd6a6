#pragma once

// Asio does not compile as C++20 unless <utility> comes first: keep this block apart.
#include <utility>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include "server/game/Player.h"

#include <memory>
#include <mutex>
#include <vector>

namespace GomokuServer {

// A connection as the game's frames reach it, on its own network thread.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    // Queues the frame; true when the sink wants FlushBatch once the batch is handed over.
    virtual bool Deliver(Frame frame, GameClock::time_point sentAt) = 0;
    // Writes what the batch queued, in one write.
    virtual void FlushBatch() = 0;
    virtual void CloseGracefully() = 0;
};

// The game's frames for the connections of one network thread, handed over in
// batches: the first frame after a hand-over posts one handler, and every frame
// sent before that handler runs goes with it. Under load one post carries many
// frames instead of one post (a handler allocation, a lock and often a wake-up
// of the network thread) per frame, and a connection's frames of one batch
// leave in one write. Any thread may push; order is kept per pusher.
class Outbox {
public:
    struct Item {
        std::shared_ptr<FrameSink> sink;
        Frame frame;  // null: close the connection gracefully
        GameClock::time_point sentAt;
    };

    explicit Outbox(boost::asio::io_context& io) : io(io) {}

    void Push(Item item) {
        bool post = false;
        {
            std::lock_guard lock(mutex);
            items.push_back(std::move(item));
            post = !posted;
            posted = true;
        }
        if (post) boost::asio::post(io, [this] { Drain(); });
    }

    const boost::asio::io_context& Context() const { return io; }

private:
    // On the network thread.
    void Drain() {
        {
            std::lock_guard lock(mutex);
            draining.swap(items);
            posted = false;
        }
        for (auto& item : draining) {
            if (!item.frame)
                item.sink->CloseGracefully();
            else if (item.sink->Deliver(std::move(item.frame), item.sentAt))
                flushing.push_back(std::move(item.sink));
        }
        // Each connection's frames of the batch leave together, with no post of their own.
        for (auto& sink : flushing) sink->FlushBatch();
        flushing.clear();
        draining.clear();
        // A burst's storage is not kept for ever.
        if (draining.capacity() > KEPT_ITEMS) {
            std::vector<Item>().swap(draining);
            std::vector<std::shared_ptr<FrameSink>>().swap(flushing);
        }
    }

    static constexpr size_t KEPT_ITEMS = 4096;

    boost::asio::io_context& io;
    std::mutex mutex;
    std::vector<Item> items;                           // pushed, not yet handed over
    std::vector<Item> draining;                        // being handed over (network thread only)
    std::vector<std::shared_ptr<FrameSink>> flushing;  // sinks of that batch to write
    bool posted = false;
};

}  // namespace GomokuServer
