/*
 * Answers geometric questions, walks hierarchies, waits for events and converts values through
 * static functions that work on what they are passed. Box work runs in one direction: vertices are
 * gathered into a local box, its corners are moved to world space, and the results are merged
 * through Bounds, whose empty flag keeps unset zeros out. The boxes of primitives are the only
 * data cached between calls. Zero lengths, empty lists and equal range ends get explicit answers
 * instead of a division by zero or a read past the end.
 */
#include "utils/extensions.h"

#include <array>
#include <cmath>

#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_data.h"
#include "platform/render/render_assets.h"
#include "platform/render/renderers.h"
#include "platform/ui/rect_transform.h"

namespace em {

// Transforms ----------------------------------------------------------------------------------

bool TransformExtensions::IsInFront(const Transform& transform, const Transform& target,
                                    float angleCheck) {
    const glm::vec3 delta = target.Position() - transform.Position();
    const float length = glm::length(delta);
    // A coincident target has no direction: it reads as square to the side (90 degrees).
    const glm::vec3 d = length > 0.0f ? delta / length : glm::vec3(0.0f);
    // Rounding can push the dot product of two unit vectors just past 1, where acos returns NaN,
    // hence the clamp. A target 3 ahead and 3 to the side gives a cosine of about 0.707, so 45
    // degrees, and passes a check of 60.
    const float cosine = std::clamp(glm::dot(d, transform.Forward()), -1.0f, 1.0f);
    const float angle = std::acos(cosine) * 57.29578f;
    return angleCheck >= angle;
}

void TransformExtensions::ExecuteOnAllParents(Transform& transform,
                                              const std::function<void(Transform&)>& action,
                                              bool executeOnSelf) {
    // The parent is read after the action returns, so an action that reparents its transform
    // redirects the rest of the walk, and one must not free it.
    for (Transform* t = executeOnSelf ? &transform : transform.Parent(); t; t = t->Parent())
        action(*t);
}

bool TransformExtensions::Overlaps(const RectTransform& rectTransform, const RectTransform& other) {
    std::array<glm::vec3, 4> a{}, b{};
    rectTransform.GetWorldCorners(a);
    other.GetWorldCorners(b);
    // Corners 0 and 2 serve as minimum and maximum, so corner 0 must be the lower one in x and y.
    // The strict comparisons reject touching edges: x spans 0 to 2 and 2 to 4 fail on 2 < 2.
    const glm::vec2 aMin(a[0]), aMax(a[2]), bMin(b[0]), bMax(b[2]);
    return aMin.x < bMax.x && bMin.x < aMax.x && aMin.y < bMax.y && bMin.y < aMax.y;
}

void TransformExtensions::GetAllChildren(const Transform& parent,
                                         std::vector<Transform*>& transforms) {
    for (Transform* child : parent.Children()) {
        // Pushing the child before recursing gives parents ahead of their descendants: B (with
        // child D) and C come out as B, D, C. Entries already in the list are kept.
        transforms.push_back(child);
        GetAllChildren(*child, transforms);
    }
}

void TransformExtensions::SetLayerToHierarchy(Transform& transform, int layer,
                                              const std::function<bool(Transform&)>& filter) {
    // The filter is not asked about the starting object. Descendants are gathered regardless of
    // it, so rejecting a transform does not shield its children.
    transform.GetGameObject().SetLayer(layer);
    std::vector<Transform*> all;
    GetAllChildren(transform, all);
    for (Transform* t : all)
        if (!filter || filter(*t)) t->GetGameObject().SetLayer(layer);
}

// Physics -------------------------------------------------------------------------------------

glm::vec3 PhysicsExtensions::LocalVelocity(const Rigidbody& body) {
    const glm::vec3 world = body.Velocity();
    const float speed = glm::length(world);
    if (!(speed > 0.0f)) return glm::vec3(0.0f);  // at rest: no direction to normalise
    const glm::vec3 local = body.GetTransform().InverseTransformDirection(world);
    const float localLength = glm::length(local);
    if (!(localLength > 0.0f)) return glm::vec3(0.0f);
    // Rescaling to the world speed keeps the magnitude whatever length the converted direction
    // has: a world velocity of (3, 0, 4) always yields a local one of length 5.
    return local / localLength * speed;
}

bool PhysicsExtensions::GetNearestHit(std::span<const RaycastHit> hits,
                                      const glm::vec3& fromPosition, RaycastHit& hit) {
    if (hits.empty()) {
        // Clearing the output keeps a hit from an earlier query from being mistaken for a result.
        hit = RaycastHit{};
        return false;
    }
    // On equal distances min_element keeps the first, so the order of the hits decides ties.
    const auto nearest =
        std::min_element(hits.begin(), hits.end(), [&](const RaycastHit& a, const RaycastHit& b) {
            return glm::distance(a.point, fromPosition) < glm::distance(b.point, fromPosition);
        });
    hit = *nearest;
    return true;
}

// Scenes --------------------------------------------------------------------------------------

std::vector<Scene*> SceneExtensions::GetActiveScenes(
    const std::function<bool(const Scene&)>& filter) {
    std::vector<Scene*> scenes;
    if (!Engine::Exists()) return scenes;
    Scene& active = Engine::Current().ActiveScene();
    // A storage scene is left out before the filter is consulted.
    if (!active.IsStorage() && (!filter || filter(active))) scenes.push_back(&active);
    return scenes;
}

// Events --------------------------------------------------------------------------------------

namespace {

/// One wait's subscription: met at the first invocation, which also unsubscribes it; a wait
/// dropped before that (its sequence stopped) unsubscribes on destruction.
struct EventWaitState {
    BankConnection connection;
    bool met = false;

    VoidHandler Handler() { return VoidHandler::Method<&EventWaitState::OnInvoked>(*this); }
    void OnInvoked() {
        if (met) return;
        met = true;
        connection.Reset();
    }
};

}  // namespace

// The handler is bound to the state's address, so the state sits on the heap and copies of the
// predicate share it; when the last copy goes, so does the subscription. Connecting happens here,
// not at the await, so an invocation in between already counts.
WaitUntil ScriptableEventExtensions::WaitEventCalled(const ScriptableEvent<>& ev) {
    auto state = std::make_shared<EventWaitState>();
    state->connection = ev.OnInvoked().Connect(state->Handler());
    return WaitUntil{[state] { return state->met; }};
}

// Vectors, numbers, colours, masks ------------------------------------------------------------

glm::vec3 VectorExtensions::RotateAroundY(const glm::vec3& v, float angle) {
    return EulerToQuat({0.0f, angle, 0.0f}) * v;
}

glm::vec3 VectorExtensions::RotateAroundZ(const glm::vec3& v, float angle) {
    return EulerToQuat({0.0f, 0.0f, angle}) * v;
}

// Separate statements fix the order of the draws; reordering them would give other vectors from
// the same random sequence.
glm::vec3 VectorExtensions::RandomTo(const glm::vec3& from, const glm::vec3& to) {
    const float x = Random::Range(from.x, to.x);
    const float y = Random::Range(from.y, to.y);
    const float z = Random::Range(from.z, to.z);
    return {x, y, z};
}

float MathExtensions::Remap(float input, float oldLow, float oldHigh, float newLow, float newHigh) {
    // For example, 15 from [10, 20] onto [0, 100] gives t = 0.5 and so 50, while 25 gives 1.5,
    // clamped to 1, and so 100. A reversed old range works too, since both differences change
    // sign.
    float t = oldLow == oldHigh ? 0.0f : (input - oldLow) / (oldHigh - oldLow);
    t = t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;  // a NaN input lands on newLow, not outside
    return newLow + (newHigh - newLow) * t;
}

Color ColorExtensions::WithAlpha(const Color& color, float alpha) {
    Color c = color;
    c.a = alpha;
    return c;
}

bool LayerMaskExtensions::HasLayer(uint32_t mask, int layer) {
    // Shifting a 32-bit value by 32 or more is undefined; the count wraps like the mask's bits.
    const uint32_t bit = 1u << (static_cast<uint32_t>(layer) & 31u);
    // Adding a bit that is already set changes nothing. With mask 6, layer 1 gives 6 | 2 = 6 and
    // passes; layer 0 gives 6 | 1 = 7 and fails.
    return (mask | bit) == mask;
}

// Renderers -----------------------------------------------------------------------------------

void Bounds::Encapsulate(const glm::vec3& point) {
    // The first point replaces the zero defaults; merging with them would stretch every box to the
    // origin.
    if (empty) {
        min = max = point;
        empty = false;
        return;
    }
    min = glm::min(min, point);
    max = glm::max(max, point);
}

void Bounds::Encapsulate(const Bounds& other) {
    if (other.empty) return;
    Encapsulate(other.min);
    Encapsulate(other.max);
}

namespace {

Bounds LocalBounds(const MeshData& mesh) {
    Bounds b;
    for (const glm::vec3& p : mesh.positions)
        b.Encapsulate(p);
    return b;
}

/// Primitives are built once each, the first time their box is asked for.
const Bounds& PrimitiveBounds(Primitive primitive) {
    static std::array<Bounds, kPrimitiveCount> boxes{};
    // A flag apart from Bounds::empty records the build, so even a primitive without vertices
    // would be built only once.
    static std::array<bool, kPrimitiveCount> made{};
    const auto i = static_cast<size_t>(primitive);
    if (!made[i]) {
        boxes[i] = LocalBounds(MakePrimitive(primitive));
        made[i] = true;
    }
    return boxes[i];
}

}  // namespace

Bounds RendererExtensions::WorldBounds(const MeshRenderer& renderer) {
    // An asset without a mesh falls through to the run-time mesh, then to the primitive. Both mesh
    // cases scan every vertex on each call.
    Bounds local;
    if (renderer.meshAsset && renderer.meshAsset->Mesh())
        local = LocalBounds(*renderer.meshAsset->Mesh());
    else if (renderer.meshData)
        local = LocalBounds(*renderer.meshData);
    else
        local = PrimitiveBounds(renderer.primitive);
    Bounds world;
    if (local.empty) return world;
    const glm::mat4& m = renderer.GetTransform().LocalToWorld();
    // Each bit of the index picks the maximum on one axis: corner 5 (binary 101) is max x, min y,
    // max z. All eight are needed because rotation can make any of them the extreme; the box may
    // therefore be looser than the mesh itself.
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 p((corner & 1) ? local.max.x : local.min.x,
                          (corner & 2) ? local.max.y : local.min.y,
                          (corner & 4) ? local.max.z : local.min.z);
        world.Encapsulate(glm::vec3(m * glm::vec4(p, 1.0f)));
    }
    return world;
}

Bounds RendererExtensions::GetBounds(std::span<MeshRenderer* const> renderers) {
    Bounds bounds;
    for (const MeshRenderer* r : renderers)
        if (r) bounds.Encapsulate(WorldBounds(*r));
    return bounds;
}

}  // namespace em
