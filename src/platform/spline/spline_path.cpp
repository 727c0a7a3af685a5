#include "platform/spline/spline_path.h"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>
#include <glm/geometric.hpp>

namespace em {

namespace {

constexpr glm::vec3 kWorldUp{0.0f, 1.0f, 0.0f};
constexpr glm::vec3 kDefaultDirection{0.0f, 0.0f, 1.0f};

// Squared lengths below this count as zero: far below anything a track (centimetres and up)
// can mean, far above float noise on unit vectors.
constexpr float kTinySquared = 1e-12f;

glm::vec3 Bezier(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3,
                 float t) {
    const float u = 1.0f - t;
    return u * u * u * p0 + 3.0f * u * u * t * p1 + 3.0f * u * t * t * p2 + t * t * t * p3;
}

glm::vec3 BezierDerivative(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2,
                           const glm::vec3& p3, float t) {
    const float u = 1.0f - t;
    return 3.0f * (u * u * (p1 - p0) + 2.0f * u * t * (p2 - p1) + t * t * (p3 - p2));
}

// Centripetal knot spacing: sqrt of the chord length (alpha = 0.5).
float KnotGap(const glm::vec3& a, const glm::vec3& b) {
    return std::sqrt(std::sqrt(glm::dot(b - a, b - a)));
}

glm::vec3 FrameUp(const glm::vec3& direction) {
    glm::vec3 up = kWorldUp - glm::dot(kWorldUp, direction) * direction;
    if (glm::dot(up, up) < 1e-8f) {
        // Straight up or down: take the limit a +Z-heading path reaches as it tilts vertical.
        const glm::vec3 fallback{0.0f, 0.0f, direction.y > 0.0f ? -1.0f : 1.0f};
        up = fallback - glm::dot(fallback, direction) * direction;
    }
    return glm::normalize(up);
}

}  // namespace

void SplinePath::SetPoints(std::vector<glm::vec3> points) {
    points_ = std::move(points);
}

void SplinePath::Rebuild() {
    segments_.clear();
    cumulative_.clear();
    length_ = 0.0f;
    singlePoint_ = points_.empty() ? glm::vec3(0.0f) : points_.front();

    const int n = static_cast<int>(points_.size());
    auto point = [&](int i) { return points_[static_cast<size_t>(((i % n) + n) % n)]; };

    switch (interpolation_) {
        case Interpolation::Linear: {
            const int count = n < 2 ? 0 : (closed_ ? n : n - 1);
            for (int i = 0; i < count; ++i) {
                const glm::vec3 a = point(i);
                const glm::vec3 b = point(i + 1);
                // Handles at thirds make the cubic move at constant speed along the line.
                segments_.push_back({a, a + (b - a) / 3.0f, a + (b - a) * (2.0f / 3.0f), b});
            }
            break;
        }
        case Interpolation::CatmullRom: {
            const int count = n < 2 ? 0 : (closed_ ? n : n - 1);
            for (int i = 0; i < count; ++i) {
                const glm::vec3 p1 = point(i);
                const glm::vec3 p2 = point(i + 1);
                // Open ends get phantom neighbours mirrored through the end point, so the
                // path leaves the first point heading at the second.
                const glm::vec3 p0 = (!closed_ && i == 0) ? 2.0f * p1 - p2 : point(i - 1);
                const glm::vec3 p3 = (!closed_ && i == n - 2) ? 2.0f * p2 - p1 : point(i + 2);
                float d1 = KnotGap(p1, p2);
                float d0 = KnotGap(p0, p1);
                float d2 = KnotGap(p2, p3);
                if (d1 < 1e-4f) {
                    // A repeated point: the path rests there instead of looping around it.
                    segments_.push_back({p1, p1, p2, p2});
                    continue;
                }
                // Coincident neighbours would divide by zero; borrow this segment's gap.
                if (d0 < 1e-4f) d0 = d1;
                if (d2 < 1e-4f) d2 = d1;
                // Tangents of the non-uniform Catmull-Rom at p1 and p2, rescaled from knot time
                // to the segment's [0,1] parameter (times d1).
                const glm::vec3 m1 = ((p1 - p0) / d0 - (p2 - p0) / (d0 + d1) + (p2 - p1) / d1) * d1;
                const glm::vec3 m2 = ((p2 - p1) / d1 - (p3 - p1) / (d1 + d2) + (p3 - p2) / d2) * d1;
                segments_.push_back({p1, p1 + m1 / 3.0f, p2 - m2 / 3.0f, p2});
            }
            break;
        }
        case Interpolation::Bezier: {
            const int count = closed_ ? n / 3 : (n >= 4 ? (n - 1) / 3 : 0);
            const int used = closed_ ? count * 3 : (count > 0 ? count * 3 + 1 : 0);
            if (used != n) {
                spdlog::warn(
                    "SplinePath: {} Bezier points do not form anchor, handle, handle, anchor "
                    "({}); using the first {}",
                    n, closed_ ? "3n when closed" : "3n+1 when open", used);
            }
            for (int i = 0; i < count; ++i) {
                const int a = i * 3;
                const int next = (closed_ && i == count - 1) ? 0 : a + 3;
                segments_.push_back({point(a), point(a + 1), point(a + 2), point(next)});
            }
            break;
        }
    }

    if (segments_.empty()) return;

    // Straight segments are exact with one chord each; curves need the fine table.
    samplesPerSegment_ = interpolation_ == Interpolation::Linear ? 1 : kSamplesPerCurvedSegment;
    cumulative_.reserve(segments_.size() * static_cast<size_t>(samplesPerSegment_) + 1);
    cumulative_.push_back(0.0f);
    // Summing in double: tens of thousands of chords along a long track would otherwise lose
    // centimetres to float rounding.
    double total = 0.0;
    for (const Segment& s : segments_) {
        glm::vec3 previous = s.p0;
        for (int k = 1; k <= samplesPerSegment_; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(samplesPerSegment_);
            const glm::vec3 p = k == samplesPerSegment_ ? s.p3 : Bezier(s.p0, s.p1, s.p2, s.p3, t);
            total += static_cast<double>(glm::length(p - previous));
            cumulative_.push_back(static_cast<float>(total));
            previous = p;
        }
    }
    length_ = static_cast<float>(total);
}

SplinePath::Location SplinePath::Locate(float fraction) const {
    if (segments_.empty()) return {};
    if (!(fraction > 0.0f)) fraction = 0.0f;  // NaN reads as the start
    if (fraction > 1.0f) fraction = 1.0f;
    const float distance = fraction * length_;

    const int last = static_cast<int>(cumulative_.size()) - 2;  // last sample interval
    auto clampIndex = [last](long i) { return static_cast<int>(std::clamp<long>(i, 0, last)); };
    int i = clampIndex(std::upper_bound(cumulative_.begin(), cumulative_.end(), distance) -
                       cumulative_.begin() - 1);
    if (cumulative_[i + 1] <= cumulative_[i]) {
        // A stretch of zero length (repeated points) at the end of the path: step back to the
        // last interval that moves, so the direction there stays meaningful.
        i = clampIndex(std::lower_bound(cumulative_.begin(), cumulative_.end(), distance) -
                       cumulative_.begin() - 1);
    }
    const float gap = cumulative_[i + 1] - cumulative_[i];
    const float within =
        gap > 0.0f ? std::clamp((distance - cumulative_[i]) / gap, 0.0f, 1.0f) : 0.0f;
    const int segment = i / samplesPerSegment_;
    const float t = (static_cast<float>(i % samplesPerSegment_) + within) /
                    static_cast<float>(samplesPerSegment_);
    return {segment, t};
}

glm::vec3 SplinePath::PositionAt(Location at) const {
    if (segments_.empty()) return singlePoint_;
    const Segment& s = segments_[static_cast<size_t>(at.segment)];
    return Bezier(s.p0, s.p1, s.p2, s.p3, at.t);
}

glm::vec3 SplinePath::DirectionAt(Location at) const {
    if (segments_.empty()) return kDefaultDirection;
    const Segment& s = segments_[static_cast<size_t>(at.segment)];
    glm::vec3 d = BezierDerivative(s.p0, s.p1, s.p2, s.p3, at.t);
    if (glm::dot(d, d) < kTinySquared) {
        // A handle sitting on its anchor stops the curve for an instant; the chord to a nearby
        // point still shows which way it goes.
        constexpr float kStep = 1e-3f;
        d = at.t + kStep <= 1.0f ? Bezier(s.p0, s.p1, s.p2, s.p3, at.t + kStep) - PositionAt(at)
                                 : PositionAt(at) - Bezier(s.p0, s.p1, s.p2, s.p3, at.t - kStep);
    }
    if (glm::dot(d, d) < kTinySquared) d = s.p3 - s.p0;
    if (glm::dot(d, d) < kTinySquared) return kDefaultDirection;
    return glm::normalize(d);
}

glm::vec3 SplinePath::Evaluate(float fraction) const {
    return PositionAt(Locate(fraction));
}

glm::vec3 SplinePath::Direction(float fraction) const {
    return DirectionAt(Locate(fraction));
}

glm::vec3 SplinePath::Up(float fraction) const {
    return FrameUp(Direction(fraction));
}

glm::vec3 SplinePath::Right(float fraction) const {
    const glm::vec3 direction = Direction(fraction);
    return glm::normalize(glm::cross(FrameUp(direction), direction));
}

SplineSample SplinePath::Sample(float fraction) const {
    const Location at = Locate(fraction);
    SplineSample out;
    out.position = PositionAt(at);
    out.direction = DirectionAt(at);
    out.up = FrameUp(out.direction);
    out.right = glm::normalize(glm::cross(out.up, out.direction));
    return out;
}

float SplinePath::DistanceAtFraction(float fraction) const {
    if (!(fraction > 0.0f)) return 0.0f;
    return std::min(fraction, 1.0f) * length_;
}

float SplinePath::FractionAtDistance(float distance) const {
    if (!(length_ > 0.0f) || !(distance > 0.0f)) return 0.0f;
    return std::min(distance / length_, 1.0f);
}

}  // namespace em
