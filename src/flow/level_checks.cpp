/*
 * Inspects a level template's object tree and appends a readable message for each problem, without
 * changing the template or stopping the load itself. The entry point at the bottom needs a Level
 * on the root, then runs the track check and the end check independently, so one pass can report
 * faults of both. The end check first gathers the objects whose trigger listener calls
 * EndingTrigger, then measures the trigger collider on each. The caller's problem list is the only
 * state passed along, and it is never cleared here.
 */
#include "flow/level_checks.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "flow/level.h"
#include "platform/content/reflection.h"
#include "platform/physics/collider.h"
#include "platform/spline/path_follower.h"
#include "utils/contact_listeners.h"

namespace em {

namespace {

// Metres along the control points: the curve through them is at least as long, and a track
// whose points all coincide has none.
double PointsLength(const std::vector<glm::vec3>& points) {
    double length = 0.0;
    // Starting at 1 pairs each point with the one before it, so an empty or single-point list
    // gives 0. Points at x = 0, 3 and 7 give 3 + 4 = 7.
    for (size_t i = 1; i < points.size(); ++i)
        length += glm::length(glm::dvec3(points[i]) - glm::dvec3(points[i - 1]));
    return length;
}

bool CallsEndingTrigger(const TriggerEnterListener& listener) {
    // Calls are matched by operation name alone, whatever object they target; a call with no
    // resolved operation is skipped.
    for (const PersistentCall& call : listener.onEnter.PersistentCalls())
        if (call.operation && call.operation->name == "EndingTrigger") return true;
    return false;
}

// Every object below `object` (itself included) whose TriggerEnterListener starts the ending.
void FindEndTriggers(const GameObject& object, std::vector<const GameObject*>& out) {
    if (const auto* listener = object.GetComponent<TriggerEnterListener>();
        listener && CallsEndingTrigger(*listener))
        out.push_back(&object);
    for (const Transform* child : object.GetTransform().Children())
        FindEndTriggers(child->GetGameObject(), out);
}

// Whether anything below `object` (itself included) has an EndingTrigger to be called: the
// shaft a level ends in. Scripted demo levels have none and end when their script says.
bool HasEnding(const GameObject& object) {
    // This looks for a component type that offers the operation, whereas CallsEndingTrigger looks
    // for a listener that invokes it. CheckEnd needs both to tell a shaft nobody triggers from a
    // level without one.
    for (const auto& c : object.Components())
        if (const TypeInfo* type = TypeOf(*c); type && type->FindOperation("EndingTrigger"))
            return true;
    for (const Transform* child : object.GetTransform().Children())
        if (HasEnding(child->GetGameObject())) return true;
    return false;
}

// The sides of the trigger collider on `object`, or an empty list when it has none.
std::vector<float> TriggerSides(const GameObject& object) {
    std::vector<Collider*> colliders;
    object.GetComponents<Collider>(colliders);
    for (const Collider* c : colliders) {
        // Solid colliders are passed over, and the first trigger of a known shape decides the
        // result. Round shapes report diameters: a sphere of radius 0.005 has one side of 0.01,
        // which is just long enough.
        if (!c->isTrigger) continue;
        if (const auto* box = dynamic_cast<const BoxCollider*>(c))
            return {box->size.x, box->size.y, box->size.z};
        if (const auto* sphere = dynamic_cast<const SphereCollider*>(c))
            return {2.0f * sphere->radius};
        if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(c))
            return {2.0f * capsule->radius, capsule->height};
    }
    return {};
}

void CheckTrack(const Level& level, std::string_view file, std::vector<std::string>& problems) {
    const SplineTrack* track = level.levelSpline.Get();
    if (!track) {
        problems.push_back(
            fmt::format("level template '{}': the Level has no levelSpline, so "
                        "there is no track to run along",
                        file));
        return;
    }
    const std::string_view name = track->GetGameObject().Name();
    if (track->points.size() < 2) {
        problems.push_back(
            fmt::format("level template '{}': the track '{}' has {} point{}; it "
                        "needs two or more",
                        file, name, track->points.size(), track->points.size() == 1 ? "" : "s"));
        return;
    }
    const double length = PointsLength(track->points);
    // The range test is negated as a whole so that a NaN length, which fails every comparison, is
    // reported too. Both bounds themselves are accepted.
    if (!(length >= kMinTrackLength && length <= kMaxTrackLength))
        problems.push_back(
            fmt::format("level template '{}': the track '{}' is {:g} m along its "
                        "points; a level runs {:g} m to {:g} m",
                        file, name, length, kMinTrackLength, kMaxTrackLength));
}

void CheckEnd(const GameObject& root, std::string_view file, std::vector<std::string>& problems) {
    std::vector<const GameObject*> ends;
    FindEndTriggers(root, ends);
    if (ends.empty()) {
        // Without a caller, a template is at fault only if it has something to call; with neither,
        // it passes as a level that ends by other means.
        if (!HasEnding(root)) return;
        problems.push_back(
            fmt::format("level template '{}': nothing calls EndingTrigger (a "
                        "trigger collider with a TriggerEnterListener), so the "
                        "level would never reach its shaft",
                        file));
        return;
    }
    for (const GameObject* end : ends) {
        const std::vector<float> sides = TriggerSides(*end);
        if (sides.empty()) {
            problems.push_back(
                fmt::format("level template '{}': '{}' calls EndingTrigger but has "
                            "no trigger collider",
                            file, end->Name()));
            continue;
        }
        for (const float side : sides) {
            // A side must pass both comparisons to be skipped, so NaN is reported as well. The
            // break below limits each trigger to one message: a box of 0 by 0 by 5 is reported
            // once, for its first side.
            if (side >= kMinTriggerSide && side <= kMaxTriggerSide) continue;
            problems.push_back(
                fmt::format("level template '{}': the end trigger '{}' has a side "
                            "of {:g} m; sides are {:g} m to {:g} m",
                            file, end->Name(), side, kMinTriggerSide, kMaxTriggerSide));
            break;
        }
    }
}

}  // namespace

void CheckLevelTemplate(const GameObject& root, std::string_view file,
                        std::vector<std::string>& problems) {
    const Level* level = root.GetComponent<Level>();
    if (!level) {
        problems.push_back(
            fmt::format("level template '{}' has no Level component at its root", file));
        // Both later checks are skipped here, so a template without a Level yields this single
        // problem.
        return;
    }
    CheckTrack(*level, file, problems);
    CheckEnd(root, file, problems);
}

}  // namespace em
