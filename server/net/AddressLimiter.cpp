#include "server/net/AddressLimiter.h"

#include "server/metrics/Metrics.h"

#include <cassert>

namespace GomokuServer {

AddressLimiter::Admission AddressLimiter::TryOpen(const std::string& address) {
    Admission admission;
    std::lock_guard lock(mutex);
    auto& c = counts[address];
    if (total >= limits.maxTotal || c.open >= limits.maxPerAddress ||
        c.handshaking >= limits.maxHandshakesPerAddress) {
        if (c.open == 0) counts.erase(address);
        return admission;
    }
    if (int(pending.size()) >= limits.maxHandshakes) {
        // The oldest gives way; it stays counted until its connection has closed.
        admission.evicted = std::move(pending.front().close);
        pendingById.erase(pending.front().id);
        pending.pop_front();
    }
    ++c.open;
    ++c.handshaking;
    ServerMetrics().handshakesInProgress++;
    ++total;
    admission.accepted = true;
    admission.handshake = nextHandshake++;
    pending.push_back({admission.handshake, nullptr});
    pendingById[admission.handshake] = std::prev(pending.end());
    return admission;
}

void AddressLimiter::SetCloser(HandshakeId handshake, std::function<void()> close) {
    std::lock_guard lock(mutex);
    if (auto it = pendingById.find(handshake); it != pendingById.end()) it->second->close = std::move(close);
}

void AddressLimiter::Forget(HandshakeId handshake) {
    if (auto it = pendingById.find(handshake); it != pendingById.end()) {
        pending.erase(it->second);
        pendingById.erase(it);
    }
}

void AddressLimiter::HandshakeDone(const std::string& address, HandshakeId handshake) {
    std::lock_guard lock(mutex);
    auto it = counts.find(address);
    assert(it != counts.end() && it->second.handshaking > 0 && "HandshakeDone without TryOpen");
    --it->second.handshaking;
    ServerMetrics().handshakesInProgress--;
    Forget(handshake);
}

void AddressLimiter::Close(const std::string& address, bool handshakeStillOpen, HandshakeId handshake) {
    std::lock_guard lock(mutex);
    auto it = counts.find(address);
    assert(it != counts.end() && it->second.open > 0 && "Close without TryOpen");
    if (handshakeStillOpen) {
        --it->second.handshaking;
        ServerMetrics().handshakesInProgress--;
    }
    Forget(handshake);
    --total;
    if (--it->second.open == 0) counts.erase(it);
}

bool AddressLimiter::UnderPressure() const {
    std::lock_guard lock(mutex);
    return int(pending.size()) > limits.pressureAt;
}

int AddressLimiter::Total() const {
    std::lock_guard lock(mutex);
    return total;
}

int AddressLimiter::Handshakes() const {
    std::lock_guard lock(mutex);
    return int(pending.size());
}

}  // namespace GomokuServer
