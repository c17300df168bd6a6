#include "server/net/AddressLimiter.h"

#include <cassert>

namespace GomokuServer {

bool AddressLimiter::TryOpen(const std::string& address) {
    std::lock_guard lock(mutex);
    auto& c = counts[address];
    if (total >= maxTotal || c.open >= maxPerAddress || c.handshaking >= maxHandshakes) {
        if (c.open == 0) counts.erase(address);
        return false;
    }
    ++c.open;
    ++c.handshaking;
    ++total;
    return true;
}

void AddressLimiter::HandshakeDone(const std::string& address) {
    std::lock_guard lock(mutex);
    auto it = counts.find(address);
    assert(it != counts.end() && it->second.handshaking > 0 && "HandshakeDone without TryOpen");
    --it->second.handshaking;
}

void AddressLimiter::Close(const std::string& address, bool handshakeStillOpen) {
    std::lock_guard lock(mutex);
    auto it = counts.find(address);
    assert(it != counts.end() && it->second.open > 0 && "Close without TryOpen");
    if (handshakeStillOpen) --it->second.handshaking;
    --total;
    if (--it->second.open == 0) counts.erase(it);
}

int AddressLimiter::Total() const {
    std::lock_guard lock(mutex);
    return total;
}

}  // namespace GomokuServer
