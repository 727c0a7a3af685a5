#include <gtest/gtest.h>

#include <memory>

#include "platform/content/callback_list.h"

namespace em {
namespace {

// A scoped connection unsubscribes when it goes, and does nothing once its list has gone or
// moved on: either may die first.
TEST(ScopedConnectionTest, UnsubscribesWhenItGoesWhicheverDiesFirst) {
    CallbackList<int> list;
    int sum = 0;
    {
        ScopedConnection c = list.Connect([&sum](int v) { sum += v; });
        list.Invoke(2);
        EXPECT_EQ(list.ListenerCount(), 1u);
    }
    list.Invoke(5);
    EXPECT_EQ(sum, 2) << "gone with its connection";
    EXPECT_EQ(list.ListenerCount(), 0u);

    ScopedConnection outlives;
    {
        CallbackList<int> shortLived;
        outlives = shortLived.Connect([&sum](int v) { sum += v; });
    }
    outlives.Reset();  // the list is gone: nothing to do, nothing touched
    EXPECT_FALSE(outlives.Connected());

    // A list moved elsewhere takes its listeners along; the connection follows it.
    auto moved = std::make_unique<CallbackList<int>>();
    ScopedConnection follows = moved->Connect([&sum](int v) { sum += v * 10; });
    CallbackList<int> target = std::move(*moved);
    moved.reset();
    target.Invoke(1);
    EXPECT_EQ(sum, 12);
    follows.Reset();
    target.Invoke(1);
    EXPECT_EQ(sum, 12);
    EXPECT_EQ(target.ListenerCount(), 0u);
}

}  // namespace
}  // namespace em
