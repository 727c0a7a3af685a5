#pragma once
// The track as a scene object, and the followers that move objects along it.
//
// A SplineTrack holds its control points in its object's local space; samples come back in
// world space. A PathFollower moves its own object along a track every frame at `followSpeed`
// units per second (negative runs backwards), with lateral and vertical offsets in the path's
// frame (+lateral is the path's right). It stops at the ends, where it says so once through
// onEndReached, and fires the callbacks of triggers placed at fractions of the path as it
// passes them, in either direction.

#include <vector>

#include "platform/content/callback_list.h"
#include "platform/core/component.h"
#include "platform/spline/spline_path.h"

namespace em {

template <class T>
class TypeBuilder;

class SplineTrack : public Component {
  public:
    static void Reflect(TypeBuilder<SplineTrack>& t);
    /// Control points in this object's local space.
    std::vector<glm::vec3> points;
    SplinePath::Interpolation interpolation = SplinePath::Interpolation::CatmullRom;
    bool closed = false;

    void OnWake() override { Rebuild(); }
    /// Rebuilds the arc-length table now (after changing points); followers see it at once.
    void Rebuild();
    const SplinePath& Path() const { return path_; }
    /// Length in world units (the object's scale is taken as uniform).
    float Length() const;
    /// Position and frame in world space at an arc-length fraction (clamped to 0..1).
    SplineSample Sample(float fraction) const;
    float FractionAtDistance(float worldDistance) const;
    float DistanceAtFraction(float fraction) const;

  private:
    SplinePath path_;
};

/// A callback fired when a follower passes `fraction`.
struct PathTrigger {
    static void Reflect(TypeBuilder<PathTrigger>& t);
    float fraction = 0.5f;
    CallbackList<> onPassed;
};

class PathFollower : public Component {
  public:
    static void Reflect(TypeBuilder<PathFollower>& t);
    Ref<SplineTrack> track;
    /// World units per second along the path; negative runs towards the start.
    float followSpeed = 5.0f;
    /// Where along the path, 0..1 by arc length.
    float fraction = 0.0f;
    /// Offsets in the path's frame: along its right and its up.
    float lateralOffset = 0.0f;
    float verticalOffset = 0.0f;
    /// Off: the follower keeps its place but does not move on (the object can still be placed).
    bool follow = true;
    /// Turn the object to face along the path.
    bool applyRotation = true;
    std::vector<PathTrigger> triggers;
    CallbackList<> onEndReached;

    void OnEnable() override;
    void OnFrame() override;

    /// Places the object at a fraction now without firing triggers or the end notification.
    void SetFraction(float f);
    /// Places the object at the current fraction and offsets (after changing offsets by code).
    void Place();
    bool AtEnd() const;
    /// Distance from the start in world units.
    float Distance() const;

  private:
    void Move(float deltaDistance);
    bool endSignalled_ = false;
};

void RegisterSplineTypes();

}  // namespace em
