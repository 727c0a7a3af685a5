/*
 * Puts an arc-length path into the world and moves objects along it. The track copies its public
 * settings into a private path on Rebuild, and its queries convert between that path's local units
 * and world units using the object's transform. Each frame the follower turns speed into a
 * distance, asks the track for the new fraction, places its object, then fires the triggers it
 * passed and finally the end notification. The fraction is the only record of progress; position
 * is derived from it.
 */
#include "platform/spline/path_follower.h"

#include <algorithm>

#include "platform/content/content.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"

namespace em {

// ---------------------------------------------------------------------------------------------
// Track
// ---------------------------------------------------------------------------------------------

void SplineTrack::Rebuild() {
    // Edits to the public fields reach the samples only through this copy, so changing them
    // without calling Rebuild leaves the old path in use.
    path_.SetPoints(points);
    path_.SetInterpolation(interpolation);
    path_.SetClosed(closed);
    path_.Rebuild();
}

// Local length times the z scale: a local length of 10 at scale 2 gives 20.
float SplineTrack::Length() const {
    return path_.Length() * GetTransform().LossyScale().z;
}

SplineSample SplineTrack::Sample(float f) const {
    SplineSample s = path_.Sample(f);
    const Transform& t = GetTransform();
    s.position = t.TransformPoint(s.position);
    s.direction = t.TransformDirection(s.direction);
    s.up = t.TransformDirection(s.up);
    s.right = t.TransformDirection(s.right);
    return s;
}

float SplineTrack::FractionAtDistance(float worldDistance) const {
    const float scale = GetTransform().LossyScale().z;
    // World distance goes back to local units first: 5 at scale 2 is 2.5 local, or fraction 0.25
    // of a local length of 10. A zero scale yields the start instead of a division by zero.
    return path_.FractionAtDistance(scale != 0.0f ? worldDistance / scale : 0.0f);
}

float SplineTrack::DistanceAtFraction(float f) const {
    return path_.DistanceAtFraction(f) * GetTransform().LossyScale().z;
}

// ---------------------------------------------------------------------------------------------
// Follower
// ---------------------------------------------------------------------------------------------

void PathFollower::OnEnable() {
    Place();
}

float PathFollower::Distance() const {
    const SplineTrack* t = track.Get();
    return t ? t->DistanceAtFraction(fraction) : 0.0f;
}

bool PathFollower::AtEnd() const {
    // Which end counts depends on the sign of the speed, so a forward follower at fraction 0 is
    // not at its end, and one with zero speed never is.
    return (followSpeed > 0.0f && fraction >= 1.0f) || (followSpeed < 0.0f && fraction <= 0.0f);
}

void PathFollower::Place() {
    const SplineTrack* t = track.Get();
    if (!t) return;
    const SplineSample s = t->Sample(fraction);
    const glm::vec3 p = s.position + s.right * lateralOffset + s.up * verticalOffset;
    if (applyRotation) {
        GetTransform().SetPositionAndRotation(p, glm::quatLookAtLH(s.direction, s.up));
    } else {
        GetTransform().SetPosition(p);
    }
}

void PathFollower::SetFraction(float f) {
    fraction = std::clamp(f, 0.0f, 1.0f);
    // Re-arms the end notification, so a follower sent back can report its next arrival.
    endSignalled_ = false;
    Place();
}

void PathFollower::Move(float delta) {
    const SplineTrack* t = track.Get();
    if (!t) return;
    const float from = fraction;
    const float length = t->Length();
    // With length 20, fraction 0.25 and delta 1, distance 5 becomes 6 and the fraction 0.3. The
    // track's clamping stops overshoot at either end. A track without length keeps its fraction,
    // which would otherwise drop to 0.
    const float to =
        length > 0.0f ? t->FractionAtDistance(t->DistanceAtFraction(from) + delta) : from;
    fraction = to;
    Place();
    // Triggers between the old and the new place fire once each, in the order passed.
    if (to != from) {
        const bool forward = to > from;
        const size_t n = triggers.size();
        for (size_t k = 0; k < n; ++k) {
            // Walks the list backwards when moving backwards; firing follows the direction of
            // travel if the triggers are stored by ascending fraction.
            const size_t i = forward ? k : n - 1 - k;
            const float at = triggers[i].fraction;
            // The starting place is excluded and the arrival included, so a trigger at 0.3 fires
            // on 0.25 to 0.3 but not again on 0.3 to 0.35.
            const bool passed = forward ? (at > from && at <= to) : (at < from && at >= to);
            if (passed) triggers[i].onPassed.Invoke();
            if (!IsRunning()) return;  // a callback may have switched us off
        }
    }
    if (AtEnd()) {
        if (!endSignalled_) {
            // Set before the callbacks run: if one calls SetFraction, the flag it clears stays
            // cleared.
            endSignalled_ = true;
            onEndReached.Invoke();
        }
    } else {
        endSignalled_ = false;
    }
}

void PathFollower::OnFrame() {
    // Returning here also skips Place, so offsets changed while stopped show only after an
    // explicit Place.
    if (!follow || followSpeed == 0.0f) return;
    Move(followSpeed * Time::DeltaTime());
}

// ---------------------------------------------------------------------------------------------
// Content
// ---------------------------------------------------------------------------------------------

void SplineTrack::Reflect(TypeBuilder<SplineTrack>& t) {
    t.Field("points", &SplineTrack::points)
        .Field("interpolation", &SplineTrack::interpolation)
        .Field("closed", &SplineTrack::closed)
        .Operation("Rebuild", &SplineTrack::Rebuild);
}

void PathTrigger::Reflect(TypeBuilder<PathTrigger>& t) {
    t.Field("fraction", &PathTrigger::fraction, {0, 1}).Field("onPassed", &PathTrigger::onPassed);
}

void PathFollower::Reflect(TypeBuilder<PathFollower>& t) {
    t.Field("track", &PathFollower::track)
        .Field("followSpeed", &PathFollower::followSpeed, {-1000, 1000})
        .Field("fraction", &PathFollower::fraction, {0, 1})
        .Field("lateralOffset", &PathFollower::lateralOffset)
        .Field("verticalOffset", &PathFollower::verticalOffset)
        .Field("follow", &PathFollower::follow)
        .Field("applyRotation", &PathFollower::applyRotation)
        .Field("triggers", &PathFollower::triggers)
        .Field("onEndReached", &PathFollower::onEndReached)
        .Operation("SetFraction", &PathFollower::SetFraction);
}

void RegisterSplineTypes() {
    RegisterEnum<SplinePath::Interpolation>("SplineInterpolation",
                                            {{"Linear", SplinePath::Interpolation::Linear},
                                             {"CatmullRom", SplinePath::Interpolation::CatmullRom},
                                             {"Bezier", SplinePath::Interpolation::Bezier}});
    RegisterComponent<SplineTrack>("SplineTrack");
    RegisterStruct<PathTrigger>("PathTrigger");
    RegisterComponent<PathFollower>("PathFollower");
}

}  // namespace em
