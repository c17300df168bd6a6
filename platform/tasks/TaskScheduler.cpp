#include "platform/tasks/TaskScheduler.h"

#include <algorithm>
#include <memory>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/scene/Component.h"
#include "platform/scene/MonoSingleton.h"

namespace platform {
namespace {

// Absorbs the rounding of frame times to whole microseconds.
constexpr std::int64_t TOLERANCE_MICROS = 10;

struct Entry {
    TaskHandle id;
    Component* owner;
    Task::Handle root;
    Task::Handle current;  // the deepest frame of the chain: the one that waits
    bool running = false;  // inside a resume of this chain
    bool cancelled = false;
    bool finished = false;
};

struct Scheduler {
    std::vector<std::unique_ptr<Entry>> entries;  // in start order
    std::unordered_map<TaskHandle, Entry*> byId;
    TaskHandle lastId = 0;
    bool inPass = false;
};

Scheduler& S() {
    static Scheduler scheduler;
    return scheduler;
}

bool IsDue(const WakeCondition& w) {
    using Kind = WakeCondition::Kind;
    switch (w.kind) {
        case Kind::Now:
            return true;
        case Kind::Frame:
            return Time::frameCount >= w.dueFrame;
        case Kind::GameTime:
            return Time::frameCount > w.issuedFrame && Time::timeMicros + TOLERANCE_MICROS >= w.dueMicros;
        case Kind::RealTime:
            return Time::frameCount > w.issuedFrame &&
                   Time::unscaledTimeMicros + TOLERANCE_MICROS >= w.dueMicros;
        case Kind::Until:
            return !w.condition || w.condition();
        case Kind::ChildTask:
            return true;  // its child finished
    }
    return true;
}

std::string OwnerName(const Entry& e) {
    return e.owner ? DemangledTypeName(typeid(*e.owner).name()) : std::string("?");
}

// Destroys the chain from the deepest frame up: a parent's frame never owns its child.
void DestroyChain(Task::Handle root) {
    std::vector<Task::Handle> chain;
    for (Task::Handle h = root; h; h = h.promise().child) chain.push_back(h);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) it->destroy();
}

void Finish(Entry& e) {
    if (e.finished) return;
    e.finished = true;
    Task::Handle root = std::exchange(e.root, {});
    e.current = {};
    if (root) DestroyChain(root);
}

// Runs the chain as far as it goes this frame; true when it has ended.
bool Step(Entry& e) {
    while (!e.cancelled) {
        Task::Handle h = e.current;
        while (h.promise().child) h = h.promise().child;  // a child just awaited
        e.current = h;
        auto& promise = h.promise();
        if (h.done()) {
            if (promise.error) {
                try {
                    std::rethrow_exception(promise.error);
                } catch (const std::exception& ex) {
                    Debug::LogError("task of " + OwnerName(e) + " failed: " + ex.what());
                } catch (...) {
                    Debug::LogError("task of " + OwnerName(e) + " failed");
                }
                return true;
            }
            if (h == e.root) return true;
            auto parent = Task::Handle::from_address(promise.parent.address());
            parent.promise().child = {};
            parent.promise().wake = {};
            h.destroy();
            e.current = parent;
            continue;
        }
        bool due = false;
        try {
            due = IsDue(promise.wake);
        } catch (const std::exception& ex) {
            Debug::LogError("wait condition of a task of " + OwnerName(e) + " failed: " + ex.what());
            return true;
        } catch (...) {
            Debug::LogError("wait condition of a task of " + OwnerName(e) + " failed");
            return true;
        }
        if (!due) return false;
        promise.wake = {};
        e.running = true;
        h.resume();
        e.running = false;
    }
    return true;
}

}  // namespace

TaskHandle TaskScheduler::Start(Component* owner, Task task) {
    Task::Handle root = task.Release();
    if (!root) return 0;
    Scheduler& s = S();
    auto owned = std::make_unique<Entry>(Entry{++s.lastId, owner, root, root});
    Entry* e = owned.get();
    s.entries.push_back(std::move(owned));
    s.byId[e->id] = e;
    if (Step(*e)) Finish(*e);
    return e->id;
}

void TaskScheduler::Cancel(TaskHandle id) {
    Scheduler& s = S();
    auto it = s.byId.find(id);
    if (it == s.byId.end()) return;
    Entry* e = it->second;
    if (e->finished || e->cancelled) return;
    e->cancelled = true;
    if (!e->running) Finish(*e);  // else Step sees the flag once the task suspends
}

bool TaskScheduler::IsRunning(TaskHandle id) {
    Scheduler& s = S();
    auto it = s.byId.find(id);
    return it != s.byId.end() && !it->second->finished && !it->second->cancelled;
}

void TaskScheduler::ResumeDue() {
    Scheduler& s = S();
    s.inPass = true;
    // Tasks started during this pass already ran up to their first wait.
    for (size_t i = 0, n = s.entries.size(); i < n; ++i) {
        Entry* e = s.entries[i].get();
        if (e->finished || e->running) continue;
        if (Step(*e)) Finish(*e);
    }
    s.inPass = false;
    std::erase_if(s.entries, [&](const std::unique_ptr<Entry>& e) {
        if (!e->finished) return false;
        s.byId.erase(e->id);
        return true;
    });
}

TaskScheduler::Wakeups TaskScheduler::NextWakeups() {
    using Kind = WakeCondition::Kind;
    Wakeups w;
    for (auto& e : S().entries) {
        if (e->finished || e->cancelled || !e->current) continue;
        Task::Handle h = e->current;
        while (h.promise().child) h = h.promise().child;
        const WakeCondition& wake = h.promise().wake;
        if (h.done()) {
            w.nextFrame = true;
            continue;
        }
        switch (wake.kind) {
            case Kind::GameTime:
                w.gameMicros = std::min(w.gameMicros, wake.dueMicros);
                break;
            case Kind::RealTime:
                w.realMicros = std::min(w.realMicros, wake.dueMicros);
                break;
            case Kind::Until:
                break;
            default:
                w.nextFrame = true;
                break;
        }
    }
    return w;
}

bool TaskScheduler::InPass() {
    return S().inPass;
}

size_t TaskScheduler::RunningCount() {
    size_t n = 0;
    for (auto& e : S().entries) n += (e->finished || e->cancelled) ? 0 : 1;
    return n;
}

void TaskScheduler::CancelAll() {
    Scheduler& s = S();
    for (size_t i = 0; i < s.entries.size(); ++i) {
        s.entries[i]->cancelled = true;
        if (!s.entries[i]->running) Finish(*s.entries[i]);
    }
    std::erase_if(s.entries, [&](const std::unique_ptr<Entry>& e) {
        if (!e->finished) return false;
        s.byId.erase(e->id);
        return true;
    });
}

}  // namespace platform
