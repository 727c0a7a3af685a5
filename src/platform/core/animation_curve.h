#pragma once
// A float curve over time made of keyframes joined by cubic Hermite pieces, as an animator draws
// them: each key has a value and the slopes going in and coming out. Used for animated
// properties and as a custom easing for tweens.

#include <span>
#include <vector>

namespace em {

/// One key: at `time` (seconds, or any unit the user of the curve picks) the curve passes
/// through `value`; `inTangent` / `outTangent` are slopes (value per unit of time) arriving at
/// and leaving the key.
struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
};

/// Keys kept sorted by time. Between two keys the curve is the cubic Hermite piece through their
/// values with their slopes; before the first key it holds the first value, after the last key
/// the last value. Evaluate never allocates.
class AnimationCurve {
  public:
    /// An empty curve: evaluates to 0 everywhere.
    AnimationCurve() = default;
    /// Copies and sorts the keys by time (stable: keys at equal times keep their order, which
    /// makes a step: the later key wins from that time on).
    explicit AnimationCurve(std::vector<Keyframe> keys);

    /// A straight line from (t0, v0) to (t1, v1); both tangents are the line's slope.
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    /// From (t0, v0) to (t1, v1) starting and ending with zero slope (smoothstep shape).
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    /// `value` held from t0 to t1 (two flat keys).
    static AnimationCurve Constant(float t0, float t1, float value);

    /// The curve at time t; clamped to the first / last key outside them; 0 when empty.
    float Evaluate(float t) const;

    /// Time of the last key (not last minus first); 0 when empty.
    float Duration() const;
    /// Time of the first key; 0 when empty.
    float StartTime() const;

    /// Inserts a key keeping the order; a key at an existing time goes after it.
    void AddKey(const Keyframe& key);
    /// Replaces every key (sorted as in the constructor); keeps the storage for reuse.
    void SetKeys(std::span<const Keyframe> keys);
    /// The keys in time order; valid until the curve is changed.
    std::span<const Keyframe> Keys() const { return keys_; }
    bool Empty() const { return keys_.empty(); }

  private:
    std::vector<Keyframe> keys_;
};

}  // namespace em
