#pragma once
// A path through 3D points, sampled by arc length: fraction 0 is the first point, 1 the end, and
// equal steps in fraction cover equal distances whatever the spacing of the points. The path
// lives in its own local space; whoever owns it applies its transform.

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

namespace em {

/// Position and frame at one place on a path. direction, up and right are unit length and
/// mutually orthogonal; right = cross(up, direction).
struct SplineSample {
    glm::vec3 position{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
    glm::vec3 up{0.0f, 1.0f, 0.0f};
    glm::vec3 right{1.0f, 0.0f, 0.0f};
};

/// Arc-length parametrised path. Set the points and the interpolation, then call Rebuild();
/// every query reads the table Rebuild made (queries before Rebuild see an empty path). Queries
/// never allocate and are safe to call from many threads at once.
///
/// Frame convention: up is the world up (0,1,0) with the direction's share removed, so the path
/// never rolls (a runner's horizon stays level). Where the path runs straight up or down, up
/// falls back to -Z (climbing) or +Z (descending): the limit of the projected world up for a
/// path heading along +Z, the track's main axis. World is left-handed, +Y up; for a path along
/// +Z, right is +X: the screen's right for a camera behind the runner looking along the path.
class SplinePath {
  public:
    /// How the points are joined.
    enum class Interpolation : uint8_t {
        /// Straight segments between consecutive points.
        Linear,
        /// Centripetal Catmull-Rom (alpha 0.5) through every point: no cusps or loops where
        /// points bunch up, unlike the uniform kind. Open ends use mirrored phantom points.
        CatmullRom,
        /// Cubic Bezier: anchor, handle, handle, anchor, handle, handle, anchor... (3n+1 points
        /// open, 3n closed: the last two handles lead back to the first anchor). The path passes
        /// through the anchors only.
        Bezier,
    };

    /// Arc-length table resolution for curved segments: 256 chords keep the length error of a
    /// quarter circle under 1e-5 of its length and fraction->distance errors invisible.
    static constexpr int kSamplesPerCurvedSegment = 256;

    /// Replaces the control points (local space, world units). Takes effect on Rebuild().
    void SetPoints(std::vector<glm::vec3> points);
    /// Control points as given.
    const std::vector<glm::vec3>& Points() const { return points_; }
    /// Joins the last point back to the first. Takes effect on Rebuild().
    void SetClosed(bool closed) { closed_ = closed; }
    bool Closed() const { return closed_; }
    /// Takes effect on Rebuild().
    void SetInterpolation(Interpolation interpolation) { interpolation_ = interpolation; }
    Interpolation GetInterpolation() const { return interpolation_; }

    /// Builds the segments and the arc-length table now (allocates). Call after any change.
    /// A Bezier point count that does not fit the anchor/handle pattern is logged and the
    /// points left over are ignored.
    void Rebuild();

    /// Total arc length in world units; 0 for fewer than two points.
    float Length() const { return length_; }
    /// Number of curve segments built by the last Rebuild().
    int SegmentCount() const { return static_cast<int>(segments_.size()); }

    /// Position at an arc-length fraction, clamped to [0,1]. Origin for an empty path.
    glm::vec3 Evaluate(float fraction) const;
    /// Unit tangent at a fraction (clamped), pointing the way fraction grows.
    glm::vec3 Direction(float fraction) const;
    /// Unit up, orthogonal to Direction (see the class comment for the convention).
    glm::vec3 Up(float fraction) const;
    /// normalize(cross(Up, Direction)): +X for a path along +Z.
    glm::vec3 Right(float fraction) const;
    /// Position and frame in one table lookup.
    SplineSample Sample(float fraction) const;

    /// Distance along the path from the start, world units; fraction clamped to [0,1].
    float DistanceAtFraction(float fraction) const;
    /// Fraction at a distance from the start, clamped to [0,1]; 0 for a zero-length path.
    float FractionAtDistance(float distance) const;

  private:
    // One cubic Bezier per segment: Linear and Catmull-Rom are converted at Rebuild so every
    // query runs the same code.
    struct Segment {
        glm::vec3 p0, p1, p2, p3;
    };
    // Which segment and where in it (curve parameter, not distance).
    struct Location {
        int segment = 0;
        float t = 0.0f;
    };

    Location Locate(float fraction) const;
    glm::vec3 PositionAt(Location at) const;
    glm::vec3 DirectionAt(Location at) const;

    std::vector<glm::vec3> points_;
    Interpolation interpolation_ = Interpolation::CatmullRom;
    bool closed_ = false;

    std::vector<Segment> segments_;
    // cumulative_[i] = distance from the start to table sample i; sample i lies in segment
    // i / samplesPerSegment_ at parameter (i % samplesPerSegment_) / samplesPerSegment_.
    std::vector<float> cumulative_;
    int samplesPerSegment_ = 1;
    float length_ = 0.0f;
    glm::vec3 singlePoint_{0.0f};  // what an unusable path (0 or 1 point) evaluates to
};

}  // namespace em
