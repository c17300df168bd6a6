#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

namespace GomokuServer {

// Counts open connections and unfinished handshakes per client address, and
// connections in total, so one address cannot take the whole server.
class AddressLimiter {
public:
    AddressLimiter(int maxTotal, int maxPerAddress, int maxHandshakesPerAddress)
        : maxTotal(maxTotal), maxPerAddress(maxPerAddress), maxHandshakes(maxHandshakesPerAddress) {}

    // A new connection that is still in its handshake. False: refuse it.
    bool TryOpen(const std::string& address);
    // The handshake finished (or failed); the connection stays counted until Close.
    void HandshakeDone(const std::string& address);
    void Close(const std::string& address, bool handshakeStillOpen);

    int Total() const;

private:
    struct Counts {
        int open = 0;
        int handshaking = 0;
    };
    const int maxTotal, maxPerAddress, maxHandshakes;
    mutable std::mutex mutex;
    std::unordered_map<std::string, Counts> counts;
    int total = 0;
};

}  // namespace GomokuServer
