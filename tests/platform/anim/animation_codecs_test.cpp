/*
 * Feeds small JSON texts to the curve, clip curve and event codecs and checks the value or the
 * error that comes out. Good keys are judged by evaluating the curve, bad input by the JSON path
 * and message of its one error. Property names are tested apart from JSON, by setting them on a
 * clip curve and reading them back.
 */
#include "platform/anim/animation_codecs.h"

#include <gtest/gtest.h>

#include "anim_test_support.h"

namespace em {
namespace {

// One read and the errors it gathers. The order of the members matters: ctx is built from errors,
// so errors has to be constructed first. Each case makes a new one, so errors never carry over to
// the next row.
struct Read {
    std::vector<ContentError> errors;
    ReadContext ctx{"test.json", errors};
};

TEST(AnimationCodecs, KeysInEveryFormEvaluateAsWritten) {
    struct Case {
        const char* keys;
        float t;
        float expected;
    };
    // With flat tangents, t = 0.5 between keys at 0 and 2 is u = 0.25, and 3u² - 2u³ = 0.15625 of
    // the rise of 4 gives 0.625, where a straight line would give 1. A lone key holds its value at
    // other times too.
    const Case cases[] = {
        // Without tangents: straight lines between the keys.
        {R"([[0, 0], [1, 10], [2, 0]])", 0.5f, 5.0f},
        {R"([[0, 0], [1, 10], [2, 0]])", 1.5f, 5.0f},
        // Flat tangents written out: the smoothstep midpoint is still halfway, a quarter is not.
        {R"([[0, 0, 0, 0], [2, 4, 0, 0]])", 0.5f, 0.625f},
        {R"([{"time": 0, "value": 0, "outTangent": 0}, {"time": 2, "value": 4, "inTangent": 0}])",
         0.5f, 0.625f},
        {R"([{"time": 0, "value": 3}])", 5.0f, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Read r;
        AnimationCurve curve;
        Codec<AnimationCurve>::Read(Json::parse(c.keys), curve, r.ctx);
        EXPECT_TRUE(r.errors.empty());
        EXPECT_NEAR(curve.Evaluate(c.t), c.expected, 1e-5f);
    }
}

TEST(AnimationCodecs, BadCurvesAndEventsNameWhereTheyAre) {
    struct Case {
        const char* json;
        bool event;  // read as an event, else as a clip curve
        const char* path;
        const char* message;
    };
    // A missing key is reported at the object itself, hence the empty path, while a wrong value is
    // reported at its own place. Three numbers fit neither the two-number nor the four-number form
    // of a key.
    const Case cases[] = {
        {R"({"property": "localPosition.w", "keys": []})", false, "/property",
         "unknown property 'localPosition.w'"},
        {R"({"property": "blendShape.4", "keys": []})", false, "/property",
         "unknown property 'blendShape.4'"},
        {R"({"property": "m_IsActive"})", false, "", "missing \"keys\""},
        {R"({"property": "m_IsActive", "keys": [[0, 1, 2]]})", false, "/keys/0",
         "expected a key [time, value]"},
        {R"({"property": "m_IsActive", "keys": [], "curve": 1})", false, "/curve",
         "unknown key 'curve'"},
        {R"({"time": -1, "function": "Hit"})", true, "/time", "0 or more seconds"},
        {R"({"time": 0, "function": "Hit", "arg": [1]})", true, "/arg",
         "expected a bool, a number or a string"},
        {R"({"function": "Hit"})", true, "", "missing \"time\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Read r;
        if (c.event) {
            AnimationEvent e;
            Codec<AnimationEvent>::Read(Json::parse(c.json), e, r.ctx);
        } else {
            ClipCurve curve;
            Codec<ClipCurve>::Read(Json::parse(c.json), curve, r.ctx);
        }
        // Exactly one error: a fault must not set off follow-up errors. The assertion also guards
        // the indexing below, and ends the whole test at the first row that breaks it.
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_EQ(r.errors[0].jsonPath, c.path);
        EXPECT_NE(r.errors[0].message.find(c.message), std::string::npos) << r.errors[0].message;
    }
}

TEST(AnimationCodecs, PropertyNamesRoundTrip) {
    for (const char* name :
         {"localPosition.x", "localEulerAngles.y", "localScale.z", "m_IsActive", "blendShape.3",
          "_BaseColor.a", "_Tint.g", "m_Color.a", "m_Alpha", "m_AnchoredPosition.y",
          "m_SizeDelta.x", "m_AnchorMin.y", "m_AnchorMax.x"}) {
        ClipCurve c;
        ASSERT_TRUE(c.SetProperty(name)) << name;
        EXPECT_EQ(c.PropertyName(), name);
    }
    ClipCurve c;
    // Position and scale take x, y or z, colours take r, g, b or a, and the anchored position has
    // no z. The others lack a component or a name, have a dot too many, or put a suffix on
    // m_Alpha.
    for (const char* bad : {"localPosition", ".r", "localScale.r", "_BaseColor.x", "a.b.r",
                            "m_AnchoredPosition.z", "m_SizeDelta.r", "m_Color.x", "m_Alpha.a"})
        EXPECT_FALSE(c.SetProperty(bad)) << bad;
}

}  // namespace
}  // namespace em
