#include "server/bots/BotWorkers.h"

#include "server/log/Log.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <exception>

namespace GomokuServer {
namespace {

constexpr int WORKER_NICE = 19;

}  // namespace

BotWorkers::BotWorkers(int count) {
    for (int i = 0; i < count; ++i) threads.emplace_back([this] { Run(); });
}

BotWorkers::~BotWorkers() {
    Stop();
}

void BotWorkers::Submit(std::function<void()> job) {
    {
        std::lock_guard lock(mutex);
        if (stopping) return;
        jobs.push_back(std::move(job));
    }
    wake.notify_one();
}

size_t BotWorkers::Queued() {
    std::lock_guard lock(mutex);
    return jobs.size();
}

void BotWorkers::Stop() {
    {
        std::lock_guard lock(mutex);
        if (stopping && threads.empty()) return;
        stopping = true;
        jobs.clear();
    }
    wake.notify_all();
    for (auto& t : threads)
        if (t.joinable()) t.join();
    threads.clear();
}

void BotWorkers::Run() {
    // Searches give way to the relay when cores are short. Nice 19 only lowers
    // their share; under SCHED_IDLE a network or game thread that wakes takes
    // the core from a search at once, and the scheduler counts a core running
    // only searches as free when it places a waking thread. Both are per thread
    // on Linux; failing either, the searches run as they are.
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), WORKER_NICE);
    const sched_param idle{};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle);
    pthread_setname_np(pthread_self(), "gomoku-bots");
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return stopping || !jobs.empty(); });
            if (stopping) return;
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        try {
            job();
        } catch (const std::exception& e) {
            LogError("computer_search_failed", {{"error", e.what()}});
        }
    }
}

}  // namespace GomokuServer
