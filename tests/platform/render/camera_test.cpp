#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/engine/engine.h"
#include "platform/render/camera.h"

namespace em {
namespace {

// A camera at the origin looking along +Z on a 1280x720 screen: +X is screen right, +Y up.
TEST(Camera, ProjectsAndUnprojectsPointsInTheLeftHandedWorld) {
    Engine engine;
    engine.GetInput().screenSize = {1280, 720};
    Camera* cam = GameObject::Create("cam")->AddComponent<Camera>();
    ASSERT_EQ(Camera::Main(), cam);
    struct Case {
        glm::vec3 world;
        float minX, maxX, minY, maxY;
    };
    const Case cases[] = {
        {{0, 0, 10}, 639.9f, 640.1f, 359.9f, 360.1f},   // straight ahead: the centre
        {{2, 0, 10}, 700.0f, 1280.0f, 359.9f, 360.1f},  // right of the camera: right half
        {{0, 2, 10}, 639.9f, 640.1f, 400.0f, 720.0f},   // above: upper half (bottom-left origin)
    };
    for (const Case& c : cases) {
        const glm::vec3 s = cam->WorldToScreenPoint(c.world);
        EXPECT_GT(s.x, c.minX);
        EXPECT_LT(s.x, c.maxX);
        EXPECT_GT(s.y, c.minY);
        EXPECT_LT(s.y, c.maxY);
        EXPECT_NEAR(s.z, c.world.z, 1e-3f) << "depth along the view axis";
        const glm::vec3 back = cam->ScreenToWorldPoint(s);
        EXPECT_NEAR(glm::distance(back, c.world), 0.0f, 1e-3f);
    }
    const Ray r = cam->ScreenPointToRay({640, 360});
    EXPECT_NEAR(r.direction.z, 1.0f, 1e-5f);
}

TEST(VirtualCamera, SettlesBehindItsTargetAndLooksAtIt) {
    Engine engine;
    GameObject* target = GameObject::Create("runner");
    target->GetTransform().SetPosition({3, 0, 20});
    auto* vcam = GameObject::Create("cam")->AddComponent<VirtualCamera>();
    vcam->follow = &target->GetTransform();
    vcam->followOffset = {0, 4, -7};
    for (int i = 0; i < 120; ++i)
        engine.RunFrame(1.0 / 60.0);
    const Transform& t = vcam->GetTransform();
    EXPECT_NEAR(glm::distance(t.Position(), glm::vec3(3, 4, 13)), 0.0f, 1e-3f);
    const glm::vec3 toTarget = glm::normalize(glm::vec3(3, 0, 20) - t.Position());
    EXPECT_NEAR(glm::dot(t.Forward(), toTarget), 1.0f, 1e-4f);
    vcam->orbitAngle = 90.0f;  // orbit to the target's right side... a quarter turn about up
    vcam->Snap();
    EXPECT_NEAR(t.Position().x, 3.0f - 7.0f, 1e-3f);
}

}  // namespace
}  // namespace em
