#pragma once

// Asio does not compile as C++20 unless <utility> comes first: keep this block apart.
#include <utility>

#include <boost/asio/detail/reactor.hpp>
#include <boost/asio/detail/reactor_op.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <memory>

namespace GomokuServer {

// A TCP socket whose owner can wait for its next input at no syscall's cost.
// Asio 1.74 offers two waits and each costs a syscall per wait: async_read_some
// first tries a recv (EAGAIN whenever the last read drained the socket, so two
// recv per frame), and async_wait re-arms the descriptor with epoll_ctl. Asio
// registers every socket with epoll once, edge-triggered for input; after a
// read that came back short (the kernel held nothing more) the next arrival is
// a new edge, and the waiter queued here is what that edge completes.
//
// Only for a socket whose io_context one thread runs (the edge of data that
// arrives after the last read cannot be consumed before the wait is queued),
// and only once a read has come back short or would block.
class ReadableSocket : public boost::asio::ip::tcp::socket {
public:
    explicit ReadableSocket(boost::asio::ip::tcp::socket&& socket)
        : boost::asio::ip::tcp::socket(std::move(socket)) {}

    // One wait at a time, kept by its owner, so waiting allocates nothing.
    // `Owner::OnReadable(error_code)` runs on the socket's thread once input (or
    // an error, or the socket's close: operation_aborted) is there.
    template <class Owner>
    class Wait final : public boost::asio::detail::reactor_op {
    public:
        Wait() : reactor_op(boost::system::error_code(), &Wait::Perform, &Wait::Complete) {}

    private:
        friend class ReadableSocket;

        // At the start the reactor tries the operation at once; that try is
        // skipped (the last read drained the socket). From then on, the reactor
        // runs it only for an event on the descriptor: input is there.
        static status Perform(reactor_op* base) {
            return static_cast<Wait*>(base)->starting ? not_done : done;
        }

        static void Complete(void* owner, boost::asio::detail::operation* base,
                             const boost::system::error_code&, std::size_t) {
            auto* self = static_cast<Wait*>(base);
            // The owner may re-arm this wait, or go (and this object with it), in its handler.
            std::shared_ptr<Owner> target = std::move(self->target);
            const boost::system::error_code ec = self->ec_;
            if (owner && target) target->OnReadable(ec);
        }

        std::shared_ptr<Owner> target;
        bool starting = false;
    };

    template <class Owner>
    void WaitReadable(Wait<Owner>& wait, std::shared_ptr<Owner> owner) {
        namespace asio = boost::asio;
        auto& reactor =
            asio::use_service<asio::detail::reactor>(asio::query(get_executor(), asio::execution::context));
        auto& impl = impl_.get_implementation();
        wait.target = std::move(owner);
        wait.ec_ = {};
        wait.starting = true;
        // Queues the wait (or posts it at once with an error if the socket is closed).
        reactor.start_op(asio::detail::reactor::read_op, impl.socket_, impl.reactor_data_, &wait, false,
                         true);
        wait.starting = false;
    }
};

}  // namespace GomokuServer
