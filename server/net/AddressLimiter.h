#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

namespace GomokuServer {

// Counts open connections and unfinished handshakes per client address and in
// all, so neither one address nor many together can take the whole server.
// Unfinished handshakes (an HTTP connection counts as one for its whole life)
// have a global cap below the connection cap, so finished connections always
// have room; at that cap a newcomer replaces the oldest unfinished handshake,
// so new clients, /healthz among them, are always let in.
class AddressLimiter {
public:
    struct Limits {
        int maxTotal = 19900;
        int maxPerAddress = 256;
        int maxHandshakesPerAddress = 32;
        int maxHandshakes = 2000;
        int pressureAt = 1000;  // more unfinished handshakes than this: under pressure
    };
    using HandshakeId = uint64_t;

    struct Admission {
        bool accepted = false;
        HandshakeId handshake = 0;
        // Closes the oldest unfinished handshake, which made way for this one; the
        // caller runs it outside the limiter.
        std::function<void()> evicted;
    };

    explicit AddressLimiter(Limits limits) : limits(limits) {}

    // A new connection that is still in its handshake; refused when not accepted.
    Admission TryOpen(const std::string& address);
    // How to close this handshake should a newcomer need its place.
    void SetCloser(HandshakeId handshake, std::function<void()> close);
    // The handshake finished (or failed); the connection stays counted until Close.
    void HandshakeDone(const std::string& address, HandshakeId handshake);
    void Close(const std::string& address, bool handshakeStillOpen, HandshakeId handshake);

    bool UnderPressure() const;
    int Total() const;
    int Handshakes() const;

private:
    struct Counts {
        int open = 0;
        int handshaking = 0;
    };
    struct Pending {
        HandshakeId id;
        std::function<void()> close;
    };
    void Forget(HandshakeId handshake);

    const Limits limits;
    mutable std::mutex mutex;
    std::unordered_map<std::string, Counts> counts;
    int total = 0;
    // Unfinished handshakes that may still be replaced, oldest first.
    std::list<Pending> pending;
    std::unordered_map<HandshakeId, std::list<Pending>::iterator> pendingById;
    HandshakeId nextHandshake = 1;
};

}  // namespace GomokuServer
