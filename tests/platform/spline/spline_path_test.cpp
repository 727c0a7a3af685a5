#include "platform/spline/spline_path.h"

#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

namespace em {
namespace {

using Interp = SplinePath::Interpolation;

constexpr float kPi = 3.14159265358979f;

SplinePath MakePath(Interp interpolation, std::vector<glm::vec3> points, bool closed = false) {
    SplinePath path;
    path.SetInterpolation(interpolation);
    path.SetPoints(std::move(points));
    path.SetClosed(closed);
    path.Rebuild();
    return path;
}

std::vector<glm::vec3> CirclePoints(int count, float radius) {
    std::vector<glm::vec3> points;
    for (int i = 0; i < count; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(count);
        points.push_back({radius * std::cos(a), 0.0f, radius * std::sin(a)});
    }
    return points;
}

// Four cubic arcs with the usual 0.5523 handle factor: within 0.03% of a true circle.
std::vector<glm::vec3> BezierCircle(float r) {
    const float k = 0.5523f * r;
    return {{r, 0, 0},  {r, 0, k},   {k, 0, r},   {0, 0, r},  {-k, 0, r}, {-r, 0, k},
            {-r, 0, 0}, {-r, 0, -k}, {-k, 0, -r}, {0, 0, -r}, {k, 0, -r}, {r, 0, -k}};
}

// A winding, climbing track with unevenly spaced points.
const std::vector<glm::vec3> kTrack = {{0, 0, 0}, {0, 0, 2},  {1, 0.5f, 6}, {4, 1, 8},
                                       {5, 1, 9}, {5, 2, 15}, {2, 2, 20}};

void ExpectVecNear(const glm::vec3& a, const glm::vec3& b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(SplinePath, StraightLineLengthAndEvenSpacing) {
    // Points bunched at the start: fraction must still follow distance, not point index.
    const std::vector<glm::vec3> line = {{0, 0, 0}, {0, 0, 1}, {0, 0, 10}};
    const SplinePath linear = MakePath(Interp::Linear, line);
    EXPECT_FLOAT_EQ(linear.Length(), 10.0f);
    for (float f : {0.0f, 0.05f, 0.1f, 0.37f, 0.5f, 1.0f}) {
        ExpectVecNear(linear.Evaluate(f), {0, 0, 10 * f}, 1e-5f);
    }

    // Around a corner the distance is still measured along the path.
    const SplinePath corner = MakePath(Interp::Linear, {{0, 0, 0}, {0, 0, 3}, {4, 0, 3}});
    EXPECT_FLOAT_EQ(corner.Length(), 7.0f);
    ExpectVecNear(corner.Evaluate(2.0f / 7.0f), {0, 0, 2}, 1e-5f);
    ExpectVecNear(corner.Evaluate(3.0f / 7.0f), {0, 0, 3}, 1e-5f);
    ExpectVecNear(corner.Evaluate(5.0f / 7.0f), {2, 0, 3}, 1e-5f);
    ExpectVecNear(corner.Direction(5.0f / 7.0f), {1, 0, 0}, 1e-6f);

    // Collinear points give a straight Catmull-Rom too; it just may not move at even speed
    // in its curve parameter, which the arc-length table hides.
    const SplinePath smooth = MakePath(Interp::CatmullRom, line);
    EXPECT_NEAR(smooth.Length(), 10.0f, 1e-3f);
    for (float f : {0.05f, 0.37f, 0.5f, 0.9f}) {
        ExpectVecNear(smooth.Evaluate(f), {0, 0, 10 * f}, 2e-3f);
    }
}

TEST(SplinePath, CircleLength) {
    struct Case {
        const char* what;
        SplinePath path;
        float tolerance;  // relative, from how well the construction fits a circle
    };
    const float r = 5.0f;
    const Case cases[] = {
        {"catmull-rom through 16 points", MakePath(Interp::CatmullRom, CirclePoints(16, r), true),
         2e-3f},
        {"bezier quarter arcs", MakePath(Interp::Bezier, BezierCircle(r), true), 5e-4f},
        {"polygon of 64 sides", MakePath(Interp::Linear, CirclePoints(64, r), true), 1e-3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(c.path.Length(), 2 * kPi * r, 2 * kPi * r * c.tolerance);
        for (int i = 0; i <= 40; ++i) {
            const glm::vec3 p = c.path.Evaluate(static_cast<float>(i) / 40.0f);
            EXPECT_NEAR(glm::length(p), r, r * c.tolerance * 2);
            EXPECT_NEAR(p.y, 0.0f, 1e-5f);
        }
        // Closed: the end is the start.
        ExpectVecNear(c.path.Evaluate(0.0f), c.path.Evaluate(1.0f), 1e-4f);
    }
    // A polygon is shorter than its circle: 64 * 2r sin(pi/64).
    EXPECT_NEAR(MakePath(Interp::Linear, CirclePoints(64, r), true).Length(),
                64 * 2 * r * std::sin(kPi / 64), 1e-3f);
}

TEST(SplinePath, EqualFractionStepsCoverEqualDistances) {
    // Smooth paths only: on a polyline a step across a corner has a short chord (the corner
    // case is checked exactly in StraightLineLengthAndEvenSpacing).
    const SplinePath paths[] = {
        MakePath(Interp::CatmullRom, kTrack),
        MakePath(
            Interp::Bezier,
            {{0, 0, 0}, {0, 0, 3}, {2, 0, 5}, {2, 0.5f, 8}, {2, 1, 11}, {5, 1, 12}, {6, 1, 15}}),
    };
    for (const SplinePath& path : paths) {
        SCOPED_TRACE(static_cast<int>(path.GetInterpolation()));
        // Steps short enough that chord and arc agree to ~1e-4 on these bends.
        constexpr int kSteps = 400;
        const float step = path.Length() / kSteps;
        glm::vec3 previous = path.Evaluate(0.0f);
        for (int i = 1; i <= kSteps; ++i) {
            const glm::vec3 p = path.Evaluate(static_cast<float>(i) / kSteps);
            EXPECT_NEAR(glm::length(p - previous), step, step * 2e-3f) << "step " << i;
            previous = p;
        }
    }
}

TEST(SplinePath, DistanceAndFractionConvertAndClamp) {
    const SplinePath path = MakePath(Interp::CatmullRom, kTrack);
    const float length = path.Length();
    EXPECT_FLOAT_EQ(path.DistanceAtFraction(0.25f), 0.25f * length);
    EXPECT_FLOAT_EQ(path.FractionAtDistance(0.25f * length), 0.25f);
    EXPECT_EQ(path.DistanceAtFraction(-1.0f), 0.0f);
    EXPECT_EQ(path.DistanceAtFraction(3.0f), length);
    EXPECT_EQ(path.FractionAtDistance(-4.0f), 0.0f);
    EXPECT_EQ(path.FractionAtDistance(length * 2), 1.0f);

    ExpectVecNear(path.Evaluate(-0.5f), kTrack.front(), 1e-5f);
    ExpectVecNear(path.Evaluate(7.0f), kTrack.back(), 1e-5f);
    ExpectVecNear(path.Evaluate(std::nanf("")), kTrack.front(), 1e-5f);
    ExpectVecNear(path.Direction(-1.0f), path.Direction(0.0f), 1e-6f);
    ExpectVecNear(path.Direction(2.0f), path.Direction(1.0f), 1e-6f);
}

TEST(SplinePath, CatmullRomAndBezierPassThroughTheirPoints) {
    auto closestDistance = [](const SplinePath& path, const glm::vec3& p) {
        float best = 1e9f;
        for (int i = 0; i <= 20000; ++i) {
            best = std::min(best, glm::length(path.Evaluate(i / 20000.0f) - p));
        }
        return best;
    };
    const SplinePath catmull = MakePath(Interp::CatmullRom, kTrack);
    for (const glm::vec3& p : kTrack)
        EXPECT_LT(closestDistance(catmull, p), 3e-3f);

    // Anchors at 0, 3, 6; the handles pull the curve but it does not reach them.
    const std::vector<glm::vec3> bezier = {{0, 0, 0},  {0, 3, 1},  {2, 3, 2}, {2, 0, 3},
                                           {2, -3, 4}, {0, -3, 5}, {0, 0, 6}};
    const SplinePath b = MakePath(Interp::Bezier, bezier);
    EXPECT_EQ(b.SegmentCount(), 2);
    ExpectVecNear(b.Evaluate(0.0f), bezier[0], 1e-5f);
    ExpectVecNear(b.Evaluate(1.0f), bezier[6], 1e-5f);
    EXPECT_LT(closestDistance(b, bezier[3]), 3e-3f);
    EXPECT_GT(closestDistance(b, bezier[1]), 0.5f);
}

TEST(SplinePath, BezierPointCountThatDoesNotFitUsesWhatItCan) {
    // 6 points open: one segment from the first four, the last two ignored.
    const SplinePath open = MakePath(
        Interp::Bezier, {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {9, 9, 9}, {8, 8, 8}});
    EXPECT_EQ(open.SegmentCount(), 1);
    EXPECT_NEAR(open.Length(), 3.0f, 1e-4f);
    // Too few for any segment: reads as the first point.
    const SplinePath tooFew = MakePath(Interp::Bezier, {{1, 2, 3}, {4, 5, 6}});
    EXPECT_EQ(tooFew.SegmentCount(), 0);
    EXPECT_EQ(tooFew.Length(), 0.0f);
    ExpectVecNear(tooFew.Evaluate(0.5f), {1, 2, 3}, 0.0f);
}

void ExpectOrthonormal(const SplineSample& s) {
    EXPECT_NEAR(glm::length(s.direction), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::length(s.up), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::length(s.right), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(s.direction, s.up), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(s.direction, s.right), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(s.up, s.right), 0.0f, 1e-5f);
    ExpectVecNear(s.right, glm::cross(s.up, s.direction), 1e-5f);
}

TEST(SplinePath, FramesAreOrthonormalAndNeverRoll) {
    const SplinePath paths[] = {
        MakePath(Interp::CatmullRom, kTrack),
        MakePath(Interp::Bezier, BezierCircle(3.0f), true),
        // Climbs straight up in the middle: the fallback up takes over there.
        MakePath(Interp::Linear, {{0, 0, 0}, {0, 0, 5}, {0, 5, 5}, {0, 5, 10}, {0, 0, 10}}),
    };
    for (const SplinePath& path : paths) {
        for (int i = 0; i <= 200; ++i) {
            const float f = static_cast<float>(i) / 200.0f;
            const SplineSample s = path.Sample(f);
            SCOPED_TRACE(f);
            ExpectOrthonormal(s);
            if (std::abs(s.direction.y) < 0.99f) {
                // Up leans towards the world up, and right stays level: no banking.
                EXPECT_GT(s.up.y, 0.0f);
                EXPECT_NEAR(s.right.y, 0.0f, 1e-5f);
            }
            // The one-lookup Sample agrees with the separate queries.
            ExpectVecNear(s.position, path.Evaluate(f), 1e-6f);
            ExpectVecNear(s.direction, path.Direction(f), 1e-6f);
            ExpectVecNear(s.up, path.Up(f), 1e-6f);
            ExpectVecNear(s.right, path.Right(f), 1e-6f);
        }
    }
}

TEST(SplinePath, FrameSignsOfTheRunnersView) {
    struct Case {
        const char* what;
        glm::vec3 heading;
        glm::vec3 up;
        glm::vec3 right;
    };
    // Left-handed, +Y up: a runner heading along +Z has the screen's right at +X.
    const Case cases[] = {
        {"along +Z", {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
        {"along -Z", {0, 0, -1}, {0, 1, 0}, {-1, 0, 0}},
        {"along +X", {1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {"straight up", {0, 1, 0}, {0, 0, -1}, {1, 0, 0}},
        {"straight down", {0, -1, 0}, {0, 0, 1}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SplinePath path =
            MakePath(Interp::Linear, {{1, 2, 3}, glm::vec3(1, 2, 3) + 4.0f * c.heading});
        const SplineSample s = path.Sample(0.5f);
        ExpectVecNear(s.direction, c.heading, 1e-6f);
        ExpectVecNear(s.up, c.up, 1e-6f);
        ExpectVecNear(s.right, c.right, 1e-6f);
    }
}

TEST(SplinePath, ClimbingFrameTurnsSmoothlyIntoTheVerticalFallback) {
    // A quarter arc from heading +Z to heading +Y: up must sweep from +Y to -Z without a jump.
    const float k = 0.5523f * 4.0f;
    const SplinePath arc =
        MakePath(Interp::Bezier, {{0, 0, 0}, {0, 0, k}, {0, 4 - k, 4}, {0, 4, 4}});
    glm::vec3 previousUp = arc.Up(0.0f);
    ExpectVecNear(previousUp, {0, 1, 0}, 1e-5f);
    for (int i = 1; i <= 100; ++i) {
        const glm::vec3 up = arc.Up(i / 100.0f);
        EXPECT_GT(glm::dot(up, previousUp), 0.99f) << i;
        previousUp = up;
    }
    ExpectVecNear(previousUp, {0, 0, -1}, 1e-4f);
}

TEST(SplinePath, DegenerateInputsStayUsable) {
    SplinePath notBuilt;
    notBuilt.SetPoints({{0, 0, 0}, {0, 0, 5}});
    EXPECT_EQ(notBuilt.Length(), 0.0f);  // nothing until Rebuild

    const SplinePath empty = MakePath(Interp::CatmullRom, {});
    EXPECT_EQ(empty.Length(), 0.0f);
    ExpectVecNear(empty.Evaluate(0.3f), {0, 0, 0}, 0.0f);
    ExpectOrthonormal(empty.Sample(0.3f));

    const SplinePath single = MakePath(Interp::CatmullRom, {{1, 2, 3}});
    ExpectVecNear(single.Evaluate(0.7f), {1, 2, 3}, 0.0f);
    EXPECT_EQ(single.FractionAtDistance(1.0f), 0.0f);

    const SplinePath samePoint = MakePath(Interp::CatmullRom, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
    EXPECT_EQ(samePoint.Length(), 0.0f);
    ExpectVecNear(samePoint.Evaluate(0.5f), {1, 1, 1}, 1e-6f);
    ExpectOrthonormal(samePoint.Sample(0.5f));

    // A repeated last point must not leave the end without a direction.
    const SplinePath repeatedEnd = MakePath(Interp::Linear, {{0, 0, 0}, {3, 0, 0}, {3, 0, 0}});
    ExpectVecNear(repeatedEnd.Direction(1.0f), {1, 0, 0}, 1e-6f);
    const SplinePath repeatedStart =
        MakePath(Interp::CatmullRom, {{0, 0, 0}, {0, 0, 0}, {0, 0, 4}});
    ExpectVecNear(repeatedStart.Direction(0.0f), {0, 0, 1}, 1e-3f);
    EXPECT_NEAR(repeatedStart.Length(), 4.0f, 1e-3f);

    // A Bezier handle sitting on its anchor stops the curve for an instant at the start.
    const SplinePath handleOnAnchor =
        MakePath(Interp::Bezier, {{0, 0, 0}, {0, 0, 0}, {2, 0, 4}, {0, 0, 6}});
    const glm::vec3 d = handleOnAnchor.Direction(0.0f);
    EXPECT_NEAR(glm::length(d), 1.0f, 1e-5f);
    EXPECT_GT(glm::dot(d, glm::normalize(glm::vec3(2, 0, 4))), 0.99f);
}

TEST(SplinePath, RebuildPicksUpChanges) {
    SplinePath path = MakePath(Interp::Linear, {{0, 0, 0}, {0, 0, 4}});
    EXPECT_FLOAT_EQ(path.Length(), 4.0f);
    path.SetClosed(true);
    path.Rebuild();
    EXPECT_FLOAT_EQ(path.Length(), 8.0f);  // there and back
    ExpectVecNear(path.Evaluate(0.75f), {0, 0, 2}, 1e-5f);
    path.SetPoints({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}});
    path.SetClosed(false);
    path.Rebuild();
    EXPECT_FLOAT_EQ(path.Length(), 7.0f);
}

}  // namespace
}  // namespace em
