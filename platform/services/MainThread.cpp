#include "platform/services/MainThread.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/WakeUp.h"

namespace platform {
namespace {

std::mutex mutex;
std::vector<std::function<void()>> pending;
// Static initialisation runs on the main thread; the runtime confirms it at start-up.
std::atomic<std::thread::id> mainThreadId{std::this_thread::get_id()};

}  // namespace

void MainThread::Post(std::function<void()> fn) {
    if (!fn) return;
    {
        std::lock_guard lock(mutex);
        pending.push_back(std::move(fn));
    }
    WakeUp::Notify();
}

bool MainThread::IsMainThread() {
    return std::this_thread::get_id() == mainThreadId.load();
}

void MainThread::RunPending() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex);
        batch.swap(pending);
    }
    // Work posted while this batch runs waits for the next frame.
    for (auto& fn : batch) {
        try {
            fn();
        } catch (const std::exception& e) {
            Debug::LogError(std::string("posted work threw: ") + e.what());
        } catch (...) {
            Debug::LogError("posted work threw");
        }
    }
}

void MainThread::MarkCurrentAsMain() {
    mainThreadId.store(std::this_thread::get_id());
}

void MainThread::Clear() {
    std::lock_guard lock(mutex);
    pending.clear();
}

}  // namespace platform
