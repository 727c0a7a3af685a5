#include "platform/core/random.h"

#include <algorithm>
#include <cmath>

// A fused multiply-add rounds once where a * b + c rounds twice, so a build that fuses accepts
// other points and walks other sequences. Our flags (ISO C++, no -march) never fuse; these
// keep a -march=native or GNU-mode build reproducing the others. (clang's -ffp-contract=fast
// overrides any pragma: do not build this file with it.)
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace em {

namespace {

// SplitMix64 (Steele, Lea, Flood): spreads a small seed over all 64 bits so seeds 1, 2, 3
// start far apart in PCG's state space and on different streams.
uint64_t SplitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// 2^24 - 1: floats hold every integer up to 2^24 exactly, and dividing the largest by itself
// gives exactly 1, so both ends of [0, 1] are reachable.
constexpr float kValueSteps = 16777215.0f;

// Sets the cosmetic stream's seed apart from the shared one's ("looks").
constexpr uint64_t kCosmeticMix = 0x6c6f6f6b73ull;

float SumOfSquares(float a, float b) {
    const float aa = a * a;
    const float bb = b * b;
    return aa + bb;
}

}  // namespace

// -------------------------------------------------------------------------------------------
// RandomStream
// -------------------------------------------------------------------------------------------

void RandomStream::InitState(uint64_t seed) {
    uint64_t mix = seed;
    const uint64_t start = SplitMix64(mix);
    const uint64_t stream = SplitMix64(mix);
    // PCG32's own seeding routine (pcg32_srandom_r).
    state_ = 0;
    increment_ = (stream << 1u) | 1u;
    NextUint();
    state_ += start;
    NextUint();
}

uint32_t RandomStream::NextUint() {
    // PCG-XSH-RR, O'Neill 2014: 64-bit LCG, output is a xorshift of the high bits rotated by
    // the top five.
    const uint64_t old = state_;
    state_ = old * 6364136223846793005ull + increment_;
    const auto xorShifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rotation = static_cast<uint32_t>(old >> 59u);
    return (xorShifted >> rotation) | (xorShifted << ((0u - rotation) & 31u));
}

float RandomStream::Value() {
    return static_cast<float>(NextUint() >> 8u) / kValueSteps;
}

float RandomStream::Range(float min, float max) {
    const float v = Value();
    // Weighted sum rather than min + (max - min) * v: exact at both ends and free of overflow
    // when the ends are far apart.
    const float fromMin = min * (1.0f - v);
    const float fromMax = max * v;
    const float result = fromMin + fromMax;
    return std::clamp(result, std::min(min, max), std::max(min, max));
}

int RandomStream::Range(int min, int max) {
    if (max <= min) return min;
    // Lemire's multiply-and-reject (2019): unbiased for any span up to 2^32 - 1.
    const auto span = static_cast<uint32_t>(static_cast<int64_t>(max) - min);
    uint64_t product = static_cast<uint64_t>(NextUint()) * span;
    auto low = static_cast<uint32_t>(product);
    if (low < span) {
        const uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            product = static_cast<uint64_t>(NextUint()) * span;
            low = static_cast<uint32_t>(product);
        }
    }
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(product >> 32u));
}

glm::vec2 RandomStream::InsideUnitCircle() {
    // Accepts pi/4 of the draws: 1.27 tries on average.
    for (;;) {
        const float x = Range(-1.0f, 1.0f);
        const float y = Range(-1.0f, 1.0f);
        if (SumOfSquares(x, y) <= 1.0f) return {x, y};
    }
}

glm::vec3 RandomStream::InsideUnitSphere() {
    // Accepts pi/6 of the draws: 1.91 tries on average.
    for (;;) {
        const float x = Range(-1.0f, 1.0f);
        const float y = Range(-1.0f, 1.0f);
        const float z = Range(-1.0f, 1.0f);
        const float zz = z * z;
        if (SumOfSquares(x, y) + zz <= 1.0f) return {x, y, z};
    }
}

glm::vec3 RandomStream::OnUnitSphere() {
    // Points very near the centre are rejected: scaling them up would magnify the 2^-23 grid
    // of Range's output into visibly clustered directions.
    constexpr float kMinLengthSquared = 1e-4f;
    for (;;) {
        const glm::vec3 p = InsideUnitSphere();
        const float zz = p.z * p.z;
        const float lengthSquared = SumOfSquares(p.x, p.y) + zz;
        if (lengthSquared >= kMinLengthSquared) return p / std::sqrt(lengthSquared);
    }
}

glm::quat RandomStream::Rotation() {
    // A uniform point on the 4-sphere is a uniform rotation. Drawn from the 4-ball by
    // rejection (accepts pi^2/32 of the draws: 3.24 tries on average), then normalised.
    constexpr float kMinLengthSquared = 1e-4f;
    for (;;) {
        const float w = Range(-1.0f, 1.0f);
        const float x = Range(-1.0f, 1.0f);
        const float y = Range(-1.0f, 1.0f);
        const float z = Range(-1.0f, 1.0f);
        const float lengthSquared = SumOfSquares(w, x) + SumOfSquares(y, z);
        if (lengthSquared <= 1.0f && lengthSquared >= kMinLengthSquared) {
            const float length = std::sqrt(lengthSquared);
            return glm::quat(w / length, x / length, y / length, z / length);
        }
    }
}

// -------------------------------------------------------------------------------------------
// Random (the shared stream)
// -------------------------------------------------------------------------------------------

RandomStream& Random::Shared() {
    static RandomStream shared;
    return shared;
}

RandomStream& Random::Cosmetic() {
    static RandomStream cosmetic(RandomStream::kDefaultSeed ^ kCosmeticMix);
    return cosmetic;
}

void Random::InitState(uint64_t seed) {
    Shared().InitState(seed);
    Cosmetic().InitState(seed ^ kCosmeticMix);
}
float Random::Value() {
    return Shared().Value();
}
float Random::Range(float min, float max) {
    return Shared().Range(min, max);
}
int Random::Range(int min, int max) {
    return Shared().Range(min, max);
}
glm::vec2 Random::InsideUnitCircle() {
    return Shared().InsideUnitCircle();
}
glm::vec3 Random::InsideUnitSphere() {
    return Shared().InsideUnitSphere();
}
glm::vec3 Random::OnUnitSphere() {
    return Shared().OnUnitSphere();
}
glm::quat Random::Rotation() {
    return Shared().Rotation();
}

}  // namespace em
