// Event: listeners that remove themselves, add others, or raise the same event again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Event.h"

namespace {

using platform::Event;

TEST(EventInvoke, ListenersMayChangeTheListWhileItRuns) {
    Event<int> changed;
    std::vector<std::string> calls;
    Event<int>::Id once = 0;
    once = changed.AddListener([&](int v) {
        calls.push_back("once " + std::to_string(v));
        changed.RemoveListener(once);
    });
    changed.AddListener([&](int v) {
        calls.push_back("always " + std::to_string(v));
        if (v == 1) changed.AddListener([&](int w) { calls.push_back("late " + std::to_string(w)); });
    });
    changed.Invoke(1);
    changed.Invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"once 1", "always 1", "always 2", "late 2"}));
    EXPECT_EQ(changed.ListenerCount(), 2u);
}

TEST(EventInvoke, RaisingTheSameEventFromAListenerIsSafe) {
    // A text field whose change listener normalises the text and so changes it again.
    Event<int> changed;
    std::vector<int> seen;
    Event<int>::Id first = changed.AddListener([&](int v) {
        seen.push_back(v);
        changed.RemoveListener(first);
        if (v < 3) changed.Invoke(v + 1);
    });
    changed.AddListener([&](int v) { seen.push_back(100 + v); });
    changed.Invoke(1);
    EXPECT_EQ(seen, (std::vector<int>{1, 102, 101}));
    EXPECT_EQ(changed.ListenerCount(), 1u);
}

}  // namespace
