#include "platform/core/WakeUp.h"

#include <atomic>

namespace platform {
namespace {
std::atomic<void (*)()> wakeHandler{nullptr};
}  // namespace

void WakeUp::Notify() {
    if (auto* handler = wakeHandler.load(std::memory_order_acquire)) handler();
}

void WakeUp::SetHandler(void (*handler)()) {
    wakeHandler.store(handler, std::memory_order_release);
}

}  // namespace platform
