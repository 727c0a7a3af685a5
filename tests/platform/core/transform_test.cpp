/*
 * Fixes the conventions of transforms: axis directions, the sign of rotations, conversion between
 * Euler angles and quaternions, and what reparenting preserves. Expected values are worked out by
 * hand and compared within a small distance, since rotations leave rounding errors.
 */
#include <gtest/gtest.h>

#include <glm/gtx/norm.hpp>

#include "platform/core/game_object.h"
#include "platform/engine/engine.h"

namespace em {
namespace {

void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_LT(glm::distance(a, b), eps) << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                        << b.x << ", " << b.y << ", " << b.z << ")";
}

TEST(Transform, AxesAreLeftHandedAndYawTurnsTowardsTheRight) {
    Engine engine;
    Transform& t = GameObject::Create("t")->GetTransform();
    ExpectNear(t.Forward(), {0, 0, 1});
    ExpectNear(t.Right(), {1, 0, 0});
    ExpectNear(t.Up(), {0, 1, 0});
    t.SetEulerAngles({0, 90, 0});
    ExpectNear(t.Forward(), {1, 0, 0});  // a positive yaw turns forward to the right
    t.SetEulerAngles({90, 0, 0});
    ExpectNear(t.Forward(), {0, -1, 0});  // a positive pitch looks down
    // The object sits at the origin, so looking at a point on negative z replaces the pitch set
    // above and turns forward to -z.
    t.LookAt({0, 0, -5});
    ExpectNear(t.Forward(), {0, 0, -1});
}

TEST(Transform, EulerAnglesRoundTrip) {
    const glm::vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {80, 350, 5}, {300, 45, 170}};
    for (const glm::vec3& d : cases) {
        const glm::quat q = EulerToQuat(d);
        const glm::quat back = EulerToQuat(QuatToEuler(q));
        // Different Euler angles can describe one rotation, so the quaternions are compared
        // instead. The absolute value is needed because q and -q are the same rotation, with a dot
        // product of -1.
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5f) << d.x << " " << d.y << " " << d.z;
    }
}

TEST(Transform, ReparentingKeepsTheWorldPlacementOrTheLocalOneAsAsked) {
    Engine engine;
    Transform& parent = GameObject::Create("parent")->GetTransform();
    parent.SetPosition({10, 0, 0});
    parent.SetEulerAngles({0, 90, 0});
    parent.SetLocalScale(glm::vec3(2.0f));
    Transform& a = GameObject::Create("a")->GetTransform();
    a.SetPosition({1, 2, 3});
    a.SetEulerAngles({0, 30, 0});
    a.SetParent(&parent, true);
    ExpectNear(a.Position(), {1, 2, 3});
    ExpectNear(a.Forward(), EulerToQuat({0, 30, 0}) * glm::vec3(0, 0, 1));
    ExpectNear(a.LossyScale(), glm::vec3(1.0f));
    // Keeping the world scale at 1 under a parent scaled by 2 needs a local scale of 0.5.
    ExpectNear(a.LocalScale(), glm::vec3(0.5f));

    Transform& b = GameObject::Create("b")->GetTransform();
    b.SetPosition({0, 0, 1});
    b.SetParent(&parent, false);  // local stays (0, 0, 1): one unit along the parent's forward,
    ExpectNear(b.Position(), {12, 0, 0});  // scaled by 2
    // Moving the parent from x = 10 to the origin takes the same 10 off the child: 12 becomes 2.
    parent.SetPosition({0, 0, 0});
    ExpectNear(b.Position(), {2, 0, 0});  // children follow their parent
    EXPECT_EQ(parent.Find("b"), &b);
    a.SetParent(&a);  // a cycle is refused
    EXPECT_EQ(a.Parent(), &parent);
}

}  // namespace
}  // namespace em
