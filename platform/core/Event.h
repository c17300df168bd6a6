#pragma once
// A multicast event in the style of a UI framework's click/change events.
// Listeners run in the order they were added; a listener may remove itself
// (or others) while the event is being invoked.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace platform {

template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;
    using Id = std::uint64_t;

    Id AddListener(Listener fn) {
        listeners.push_back({++lastId, std::move(fn)});
        return lastId;
    }
    void RemoveListener(Id id) {
        for (auto& l : listeners)
            if (l.id == id) l.fn = nullptr;
    }
    void RemoveAllListeners() {
        for (auto& l : listeners) l.fn = nullptr;
    }
    void Invoke(Args... args) {
        // Index loop: listeners added during Invoke run next time, not now. A listener may
        // raise this same event again; removed slots are only compacted by the outermost call.
        struct Depth {
            int& n;
            ~Depth() { --n; }
        } depth{++invoking};
        size_t count = listeners.size();
        for (size_t i = 0; i < count && i < listeners.size(); ++i)
            if (listeners[i].fn) {
                auto fn = listeners[i].fn;  // copy: the slot may be cleared by the call
                fn(args...);
            }
        if (invoking == 1) std::erase_if(listeners, [](const Entry& e) { return !e.fn; });
    }
    size_t ListenerCount() const {
        size_t n = 0;
        for (auto& l : listeners) n += l.fn ? 1 : 0;
        return n;
    }

private:
    struct Entry {
        Id id;
        Listener fn;
    };
    std::vector<Entry> listeners;
    Id lastId = 0;
    int invoking = 0;
};

}  // namespace platform
