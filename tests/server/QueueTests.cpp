// The connection's small queue: first in, first out, and its storage given back
// as it drains, also when it never quite empties.
#include "server/net/SmallQueue.h"

#include <gtest/gtest.h>

#include <string>

namespace GomokuServer {
namespace {

TEST(SmallQueue, KeepsOrderAndReclaimsStorageWhileItDrains) {
    SmallQueue<std::string> queue;
    queue.push_back("a");
    queue.push_back("b");
    // A steady stream that never empties the queue: a busy connection's
    // outgoing messages, one write always in flight.
    for (int i = 0; i < 100000; ++i) {
        queue.push_back(std::to_string(i));
        ASSERT_EQ(queue.front(), i == 0 ? "a" : i == 1 ? "b" : std::to_string(i - 2));
        queue.pop_front();
        ASSERT_EQ(queue.size(), 2u);
    }
    EXPECT_LE(queue.Capacity(), 64u) << "storage grew with every message ever queued";

    // A burst, then a drain: the storage goes back once the queue is short again.
    for (int i = 0; i < 10000; ++i) queue.push_back("x");
    while (queue.size() > 1) queue.pop_front();
    EXPECT_LE(queue.Capacity(), 64u);
    queue.pop_front();
    EXPECT_TRUE(queue.empty());
    EXPECT_LE(queue.Capacity(), 16u);
}

}  // namespace
}  // namespace GomokuServer
