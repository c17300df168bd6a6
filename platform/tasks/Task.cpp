#include "platform/tasks/Task.h"

#include <cmath>

#include "platform/core/Time.h"

namespace platform {
namespace {

std::int64_t ToMicros(float seconds) {
    return std::isfinite(seconds) && seconds > 0 ? std::llround(static_cast<double>(seconds) * 1e6) : 0;
}

WakeCondition Timed(WakeCondition::Kind kind, float seconds, std::int64_t nowMicros) {
    WakeCondition w;
    w.kind = kind;
    w.issuedFrame = Time::frameCount;
    w.dueMicros = nowMicros + ToMicros(seconds);
    w.dueTime = w.dueMicros / 1e6;
    return w;
}

}  // namespace

std::suspend_always Task::promise_type::await_transform(WaitForSeconds w) {
    wake = Timed(WakeCondition::Kind::GameTime, w.seconds, Time::timeMicros);
    return {};
}

std::suspend_always Task::promise_type::await_transform(WaitForSecondsRealtime w) {
    wake = Timed(WakeCondition::Kind::RealTime, w.seconds, Time::unscaledTimeMicros);
    return {};
}

std::suspend_always Task::promise_type::await_transform(NextFrame) {
    wake = {};
    wake.kind = WakeCondition::Kind::Frame;
    wake.dueFrame = Time::frameCount + 1;
    return {};
}

std::suspend_always Task::promise_type::await_transform(WaitUntil w) {
    wake = {};
    wake.kind = WakeCondition::Kind::Until;
    wake.condition = std::move(w.condition);
    return {};
}

std::suspend_always Task::promise_type::await_transform(WaitWhile w) {
    wake = {};
    wake.kind = WakeCondition::Kind::Until;
    wake.condition = [c = std::move(w.condition)] { return !c || !c(); };
    return {};
}

std::suspend_always Task::promise_type::await_transform(Task&& childTask) {
    wake = {};
    Handle c = childTask.Release();
    if (!c) return {};  // an empty task: resume at once
    c.promise().parent = Handle::from_promise(*this);
    child = c;
    wake.kind = WakeCondition::Kind::ChildTask;
    return {};
}

}  // namespace platform
