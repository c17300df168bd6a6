#pragma once

#include <cassert>
#include <vector>

namespace GomokuServer {

// A first-in-first-out queue on one vector. An idle connection holds two of
// these; std::deque would allocate over half a kilobyte for each while empty.
template <class T>
class SmallQueue {
public:
    bool empty() const { return head == items.size(); }
    size_t size() const { return items.size() - head; }
    T& front() {
        assert(!empty() && "front of an empty queue");
        return items[head];
    }
    void push_back(T item) { items.push_back(std::move(item)); }
    void pop_front() {
        assert(!empty() && "pop of an empty queue");
        items[head] = T();
        if (++head == items.size()) {
            items.clear();
            head = 0;
        }
    }
    void clear() {
        items.clear();
        items.shrink_to_fit();
        head = 0;
    }

private:
    std::vector<T> items;
    size_t head = 0;
};

}  // namespace GomokuServer
