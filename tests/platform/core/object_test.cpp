#include "platform/core/object.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/objects_made.h"

namespace em {

namespace {

struct Thing : Object {
    int value = 0;
};

// The handle table starts small and grows by copying: handles made before a growth must read
// the same objects after it, and a dead object's handle must stay absent when its slot is
// reused by a newer object.
TEST(ObjectHandles, SurviveTableGrowthAndSlotReuse) {
    auto first = std::make_unique<Thing>();
    first->value = 7;
    auto doomed = std::make_unique<Thing>();
    const Ref<Thing> firstRef = first.get();
    const Ref<Thing> doomedRef = doomed.get();
    const uint64_t doomedKey = ObjectKey(*doomed);
    const uint64_t madeBefore = ObjectsMade();

    std::vector<std::unique_ptr<Thing>> crowd;
    for (int i = 0; i < 5000; ++i) {
        crowd.push_back(std::make_unique<Thing>());
        crowd.back()->value = i;
    }
    EXPECT_EQ(ObjectsMade(), madeBefore + 5000);
    ASSERT_EQ(firstRef.Get(), first.get());
    EXPECT_EQ(firstRef->value, 7);
    for (int i : {0, 1023, 1024, 4999}) {
        const Ref<Thing> r = crowd[i].get();
        ASSERT_EQ(r.Get(), crowd[i].get()) << i;
        EXPECT_EQ(ObjectFromKey(ObjectKey(*crowd[i])), crowd[i].get()) << i;
    }

    const uint32_t doomedSlot = doomed->SlotIndex();
    doomed.reset();
    EXPECT_EQ(doomedRef.Get(), nullptr);
    EXPECT_EQ(ObjectFromKey(doomedKey), nullptr);
    auto heir = std::make_unique<Thing>();  // takes the freed slot
    EXPECT_EQ(heir->SlotIndex(), doomedSlot);
    EXPECT_EQ(doomedRef.Get(), nullptr);
    EXPECT_EQ(ObjectFromKey(doomedKey), nullptr);
    EXPECT_EQ(Ref<Thing>(heir.get()).Get(), heir.get());
}

TEST(ObjectHandles, UnsetAndForeignHandlesReadAbsent) {
    EXPECT_EQ(Ref<Thing>().Get(), nullptr);
    EXPECT_EQ(ObjectFromKey(0), nullptr);
    // A slot far past the end of the table.
    EXPECT_EQ(ObjectFromKey((uint64_t{1} << 32) | 0xFFFFFFF0u), nullptr);
}

}  // namespace

}  // namespace em
