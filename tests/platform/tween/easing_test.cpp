/*
 * Samples the easing curves through Evaluate and checks the conversion between easings and their
 * names. A table pins three inner points per easing, and the later tests cover what those points
 * can miss: clamping, mirror symmetry, the join in the middle, overshoot and the depth of the Back
 * dip. No test changes shared state, so they can run in any order.
 */
#include "platform/tween/easing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

namespace em {
namespace {

struct EaseCase {
    Ease ease;
    std::array<float, 3> at;  // expected values at t = 0.2, 0.5, 0.7
};

// Reference values computed in double precision from the textbook closed forms, written
// independently of easing.cpp (e.g. InBack = 2.70158 t^3 - 1.70158 t^2).
constexpr EaseCase kCases[] = {
    {Ease::Linear, {0.2f, 0.5f, 0.7f}},
    {Ease::InSine, {0.04894348f, 0.2928932f, 0.5460095f}},
    {Ease::OutSine, {0.309017f, 0.7071068f, 0.8910065f}},
    {Ease::InOutSine, {0.0954915f, 0.5f, 0.7938926f}},
    {Ease::InQuad, {0.04f, 0.25f, 0.49f}},
    {Ease::OutQuad, {0.36f, 0.75f, 0.91f}},
    {Ease::InOutQuad, {0.08f, 0.5f, 0.82f}},
    {Ease::InCubic, {0.008f, 0.125f, 0.343f}},
    {Ease::OutCubic, {0.488f, 0.875f, 0.973f}},
    {Ease::InOutCubic, {0.032f, 0.5f, 0.892f}},
    {Ease::InQuart, {0.0016f, 0.0625f, 0.2401f}},
    {Ease::OutQuart, {0.5904f, 0.9375f, 0.9919f}},
    {Ease::InOutQuart, {0.0128f, 0.5f, 0.9352f}},
    {Ease::InQuint, {0.00032f, 0.03125f, 0.16807f}},
    {Ease::OutQuint, {0.67232f, 0.96875f, 0.99757f}},
    {Ease::InOutQuint, {0.00512f, 0.5f, 0.96112f}},
    {Ease::InExpo, {0.00390625f, 0.03125f, 0.125f}},
    {Ease::OutExpo, {0.75f, 0.96875f, 0.9921875f}},
    {Ease::InOutExpo, {0.0078125f, 0.5f, 0.96875f}},
    {Ease::InCirc, {0.0202041f, 0.1339746f, 0.2858572f}},
    {Ease::OutCirc, {0.6f, 0.8660254f, 0.9539392f}},
    {Ease::InOutCirc, {0.04174243f, 0.5f, 0.9f}},
    {Ease::InBack, {-0.04645056f, -0.0876975f, 0.09286774f}},
    {Ease::OutBack, {0.7058022f, 1.087697f, 1.0802f}},
    {Ease::InOutBack, {-0.09255566f, 0.5f, 1.078833f}},
    {Ease::InElastic, {-0.001953125f, -0.015625f, 0.125f}},
    {Ease::OutElastic, {1.125f, 1.015625f, 1.003906f}},
    {Ease::InOutElastic, {-0.00390625f, 0.5f, 0.9760611f}},
    {Ease::InBounce, {0.06f, 0.234375f, 0.319375f}},
    {Ease::OutBounce, {0.3025f, 0.765625f, 0.930625f}},
    {Ease::InOutBounce, {0.11375f, 0.5f, 0.955f}},
};
// An easing added to the enum stops the build here until the table gets a row for it.
static_assert(std::size(kCases) == kEaseCount, "every easing has a row");

TEST(Easing, MatchesClosedFormsAndLandsExactlyOnTheEnds) {
    // Same order as EaseCase::at, because the loop below pairs the two by index.
    constexpr float kTs[] = {0.2f, 0.5f, 0.7f};
    for (const EaseCase& c : kCases) {
        SCOPED_TRACE(std::string(EaseName(c.ease)));
        // Exact on purpose: InExpo's 2^(10t - 10) is about 0.00098 at t = 0, so the bare formula
        // would not pass.
        EXPECT_EQ(Evaluate(c.ease, 0.0f), 0.0f);
        EXPECT_EQ(Evaluate(c.ease, 1.0f), 1.0f);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(Evaluate(c.ease, kTs[i]), c.at[i], 2e-6f);
    }
}

// Without the clamp, InQuad would give 0.25 at -0.5 and 9 at 3.
TEST(Easing, ClampsOutsideTheUnitRange) {
    for (int i = 0; i < kEaseCount; ++i) {
        // The cast relies on the enumerators running from 0 to kEaseCount - 1 without gaps.
        const auto ease = static_cast<Ease>(i);
        SCOPED_TRACE(std::string(EaseName(ease)));
        EXPECT_EQ(Evaluate(ease, -0.5f), 0.0f);
        EXPECT_EQ(Evaluate(ease, 3.0f), 1.0f);
    }
}

// Each In/Out pair mirrors the other: In(t) = 1 - Out(1 - t). A swapped branch or a wrong
// sign in one of them breaks this at points the table above does not visit.
TEST(Easing, InIsTheMirrorOfOut) {
    // Linear is left out as its own mirror; the InOut forms are checked against themselves in the
    // next test.
    const std::pair<Ease, Ease> pairs[] = {
        {Ease::InSine, Ease::OutSine},       {Ease::InQuad, Ease::OutQuad},
        {Ease::InCubic, Ease::OutCubic},     {Ease::InQuart, Ease::OutQuart},
        {Ease::InQuint, Ease::OutQuint},     {Ease::InExpo, Ease::OutExpo},
        {Ease::InCirc, Ease::OutCirc},       {Ease::InBack, Ease::OutBack},
        {Ease::InElastic, Ease::OutElastic}, {Ease::InBounce, Ease::OutBounce},
    };
    for (const auto& [in, out] : pairs) {
        SCOPED_TRACE(std::string(EaseName(in)));
        for (int k = 0; k < 33; ++k) {
            // Runs from 0.01 to 0.97, so neither t nor 1 - t hits an end. At t = 0.1, InQuad gives
            // 0.01 and OutQuad(0.9) gives 0.99.
            const float t = 0.01f + 0.03f * static_cast<float>(k);
            EXPECT_NEAR(Evaluate(in, t), 1.0f - Evaluate(out, 1.0f - t), 2e-6f) << "t=" << t;
        }
    }
}

// The InOut forms are continuous through the middle (a wrong branch constant shows as a jump)
// and point-symmetric about (0.5, 0.5).
TEST(Easing, InOutIsContinuousAndSymmetric) {
    // Listed by hand: a new InOut easing gets these checks only once it is added here.
    const Ease inOut[] = {Ease::InOutSine,    Ease::InOutQuad,  Ease::InOutCubic, Ease::InOutQuart,
                          Ease::InOutQuint,   Ease::InOutExpo,  Ease::InOutCirc,  Ease::InOutBack,
                          Ease::InOutElastic, Ease::InOutBounce};
    for (Ease e : inOut) {
        SCOPED_TRACE(std::string(EaseName(e)));
        // InOutCirc moves about 0.001 on each side of the middle within this 1e-6 step, a gap of
        // about 0.002, so the tolerance has to be wider than elsewhere.
        EXPECT_NEAR(Evaluate(e, 0.5f - 1e-6f), Evaluate(e, 0.5f + 1e-6f),
                    5e-3f);  // Circ is steep here
        // t stops at 0.46; the upper half is reached through 1 - t, so each comparison sets one
        // branch against the other.
        for (int k = 0; k < 12; ++k) {
            const float t = 0.02f + 0.04f * static_cast<float>(k);
            EXPECT_NEAR(Evaluate(e, t), 1.0f - Evaluate(e, 1.0f - t), 2e-6f) << "t=" << t;
        }
    }
}

TEST(Easing, OvershootOnlyWhereExpected) {
    for (int i = 0; i < kEaseCount; ++i) {
        const auto ease = static_cast<Ease>(i);
        const std::string name(EaseName(ease));
        SCOPED_TRACE(name);
        // The expectation comes from the name, so a new easing with Back or Elastic in its name
        // must overshoot and any other must stay within 0 to 1.
        const bool overshoots =
            name.find("Back") != std::string::npos || name.find("Elastic") != std::string::npos;
        const bool bounces = name.find("Bounce") != std::string::npos;
        float lowest = 0.0f;
        float highest = 0.0f;
        float previous = 0.0f;
        bool monotonic = true;
        for (int k = 0; k <= 1000; ++k) {
            const float v = Evaluate(ease, static_cast<float>(k) / 1000.0f);
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
            // The small slack keeps float rounding on nearly flat stretches from counting as a
            // fall.
            if (v < previous - 1e-6f) monotonic = false;
            previous = v;
        }
        if (overshoots) {
            // One side is enough: InBack only dips below 0, while OutBack only rises above 1.
            EXPECT_TRUE(lowest < -0.01f || highest > 1.01f);
        } else {
            EXPECT_GE(lowest, 0.0f);
            EXPECT_LE(highest, 1.0f);
            // Works both ways: a Bounce easing has to fall back somewhere, and the remaining ones
            // must not.
            EXPECT_EQ(monotonic, !bounces);
        }
    }
}

// 1.70158 is chosen for a 10% dip; InOutBack's 1.525 factor keeps the same 10% over the whole.
TEST(Easing, BackDipsByTheDocumentedAmount) {
    // Starts from 0, so a curve that never dips returns 0 and fails the checks below.
    auto lowest = [](Ease e) {
        float m = 0.0f;
        for (int k = 0; k <= 10000; ++k)
            m = std::min(m, Evaluate(e, k / 10000.0f));
        return m;
    };
    // The lowest point of 2.70158 t^3 - 1.70158 t^2 is at t = 0.42, where it is -0.1.
    EXPECT_NEAR(lowest(Ease::InBack), -0.1f, 1e-3f);
    EXPECT_NEAR(lowest(Ease::InOutBack), -0.1f, 1e-3f);
}

TEST(Easing, NamesRoundTripAndUnknownNamesAreRejected) {
    for (int i = 0; i < kEaseCount; ++i) {
        const auto ease = static_cast<Ease>(i);
        // The lookup returns an optional, and an empty one never equals an easing, so an unknown
        // name fails here too.
        EXPECT_EQ(EaseFromName(EaseName(ease)), ease);
    }
    EXPECT_EQ(EaseName(Ease::OutQuad), "OutQuad");
    EXPECT_EQ(EaseFromName("InOutBounce"), Ease::InOutBounce);
    EXPECT_EQ(EaseFromName("outquad"), std::nullopt);  // content spells names exactly
    EXPECT_EQ(EaseFromName(""), std::nullopt);
    EXPECT_EQ(EaseFromName("OutQuadX"), std::nullopt);
    // Tween tests that set no ease expect 0.75 at half time, which is OutQuad(0.5).
    EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

}  // namespace
}  // namespace em
