#include "platform/physics/bullet_storage.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/physics/physics_world.h"

namespace em {
namespace {

BodyDesc Box(BodyType type, bool trigger, uint64_t id) {
    BodyDesc d;
    d.shape = ShapeKind::Box;
    d.type = type;
    d.isTrigger = trigger;
    d.userId = id;
    return d;
}

TEST(BulletStorage, BodiesThatJoinAndMeetInPlayTakeTheStorageMadeAsTheLevelLoaded) {
    if (!bullet_storage::Installed()) GTEST_SKIP() << "Bullet's own allocator (sanitizer build)";
    const glm::quat identity{1.0f, 0.0f, 0.0f, 0.0f};
    PhysicsWorld world;
    // A level: a row of trigger gates and some static track.
    for (int i = 0; i < 40; ++i)
        world.CreateBody(Box(i % 2 ? BodyType::Static : BodyType::Kinematic, i % 2 == 0, i + 1),
                         {0.0f, 0.0f, 3.0f * static_cast<float>(i)}, identity);
    world.Step(0.02f);
    const size_t slabs = bullet_storage::Slabs();

    // Play: a few bodies at a time join, touch the gates and leave again, over and over.
    for (int round = 0; round < 30; ++round) {
        std::vector<BodyId> made;
        for (int k = 0; k < 6; ++k)
            made.push_back(world.CreateBody(Box(BodyType::Dynamic, false, 1000 + k),
                                            {0.2f * k, 0.1f, 3.0f * ((round + k) % 40)}, identity));
        for (int step = 0; step < 3; ++step)
            world.Step(0.02f);
        for (BodyId id : made)
            world.DestroyBody(id);
        world.Step(0.02f);
    }
    EXPECT_EQ(bullet_storage::Slabs(), slabs) << "play allocated storage of its own";
    EXPECT_GT(bullet_storage::FreeBlocks(), 0u);
}

}  // namespace
}  // namespace em
