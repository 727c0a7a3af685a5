#include <gtest/gtest.h>

#include "platform/core/object.h"

namespace em {
namespace {
struct Thing : Object {};

TEST(Handle, DestroyedObjectReadsAsAbsent) {
    Ref<Thing> ref;
    {
        Thing t;
        ref = &t;
        EXPECT_EQ(ref.Get(), &t);
    }
    EXPECT_EQ(ref.Get(), nullptr);
    Thing reused;  // takes the same slot with a new generation
    EXPECT_EQ(ref.Get(), nullptr);
}
}  // namespace
}  // namespace em
