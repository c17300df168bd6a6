#pragma once

#include <cassert>
#include <cstddef>
#include <vector>

namespace GomokuServer {

// A first-in-first-out queue on one vector. An idle connection holds two of
// these; std::deque would allocate over half a kilobyte for each while empty.
// The drained front is given back as the queue goes, not only when it empties:
// a busy connection's queue may never quite empty.
template <class T>
class SmallQueue {
public:
    bool empty() const { return head == items.size(); }
    size_t size() const { return items.size() - head; }
    size_t Capacity() const { return items.capacity(); }
    T& front() {
        assert(!empty() && "front of an empty queue");
        return items[head];
    }
    const T& back() const {
        assert(!empty() && "back of an empty queue");
        return items.back();
    }
    T& back() {
        assert(!empty() && "back of an empty queue");
        return items.back();
    }
    void push_back(T item) { items.push_back(std::move(item)); }
    void pop_front() {
        assert(!empty() && "pop of an empty queue");
        items[head] = T();
        if (++head == items.size()) {
            items.clear();
            head = 0;
            if (items.capacity() > KEPT_CAPACITY) items.shrink_to_fit();
            return;
        }
        // Moving the rest forward once the drained part is half the vector costs
        // at most one move per element ever queued.
        if (head >= KEPT_CAPACITY / 2 && head * 2 >= items.size()) {
            items.erase(items.begin(), items.begin() + std::ptrdiff_t(head));
            head = 0;
            if (items.capacity() > KEPT_CAPACITY && items.capacity() > 4 * items.size())
                items.shrink_to_fit();
        }
    }
    void clear() {
        items.clear();
        items.shrink_to_fit();
        head = 0;
    }

private:
    // Storage an emptied queue may keep, so a queue that goes between empty and
    // a few messages does not allocate each time.
    static constexpr size_t KEPT_CAPACITY = 16;

    std::vector<T> items;
    size_t head = 0;
};

}  // namespace GomokuServer
