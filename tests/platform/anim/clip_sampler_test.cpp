/*
 * Binds clips to small object trees and checks what each curve, root motion span and event does at
 * chosen times. The curve tests call ClipSampler directly: Bind looks up the targets and warns
 * about those it cannot find, then Apply writes the pose for a given time. The event tests go
 * through a ClipPlayer and the engine, because events depend on how frames divide up time.
 */
#include "platform/anim/clip_sampler.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "anim_test_support.h"
#include "platform/anim/clip_player.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/render/renderers.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace em {
namespace {

// ---------------------------------------------------------------------------------------------
// Curves
// ---------------------------------------------------------------------------------------------

// Robot
//   Arm        rotates
//     Hand     moves, fades out, glows (MeshRenderer)
//   Lamp       switched off halfway
//   Face       blend shape 1 (SkinnedMeshRenderer)
struct Robot {
    // Members are initialized from top to bottom, so each parent must be declared before the
    // children that take its transform.
    Engine engine;
    GameObject* root = GameObject::Create("Robot");
    GameObject* arm = GameObject::Create("Arm", &root->GetTransform());
    GameObject* hand = GameObject::Create("Hand", &arm->GetTransform());
    GameObject* lamp = GameObject::Create("Lamp", &root->GetTransform());
    GameObject* face = GameObject::Create("Face", &root->GetTransform());
    MeshRenderer* handMesh = hand->AddComponent<MeshRenderer>();
    SkinnedMeshRenderer* faceMesh = face->AddComponent<SkinnedMeshRenderer>();
};

// A path names a child from the root, with "/" between levels; "." and a missing path both mean
// the root itself. The lamp has two keys at 0.5, which turns the curve into a sudden step.
constexpr const char* kRobotClip = R"({"length": 1, "curves": [
    {"path": "Arm", "property": "localEulerAngles.x", "keys": [[0, 0], [0.5, 90], [1, 0]]},
    {"path": "Arm/Hand", "property": "localPosition.y", "keys": [[0, 0], [1, 2]]},
    {"path": "Arm/Hand", "property": "_BaseColor.a", "keys": [[0, 1], [1, 0]]},
    {"path": "Arm/Hand", "property": "_EmissionColor.r", "keys": [[0, 0], [1, 1]]},
    {"path": "Lamp", "property": "m_IsActive", "keys": [[0, 1], [0.5, 1], [0.5, 0]]},
    {"path": ".", "property": "localScale.x", "keys": [[0, 1], [1, 3]]},
    {"path": "Face", "property": "blendShape.1", "keys": [[0, 0], [1, 100]]},
    {"path": "Missing", "property": "localPosition.x", "keys": [[0, 0], [1, 1]]}]})";

TEST(ClipSampler, CurvesDriveChildTransformsColoursFlagsAndWeights) {
    Robot robot;
    // The clip turns the arm but has no position curve for it, so this offset must survive each
    // Apply.
    robot.arm->GetTransform().SetLocalPosition({0.5f, 0, 0});
    const ClipRef clip = test::ClipFromJson(kRobotClip);
    LogCapture log;
    ClipSampler sampler;
    sampler.Bind(clip.Get(), *robot.root, clip->loop, false);
    // Binds the same clip a second time to check that the warning about "Missing" is not repeated.
    sampler.Bind(clip.Get(), *robot.root, clip->loop, false);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u) << "the missing child is reported once";

    // Covers both slopes of the arm's curve, its peak, and a time beyond the end of the 1 s clip.
    for (float t : {0.25f, 0.5f, 0.75f, 2.0f}) {
        SCOPED_TRACE(t);
        sampler.Apply(t);
        const float c = std::min(t, 1.0f);  // a clip that does not loop holds its last pose
        // Keys without tangents join in straight lines: 0 -> 90 -> 0 over one second.
        const float pitch = c <= 0.5f ? 180.0f * c : 180.0f * (1.0f - c);
        // The arm's pitch is 45 degrees at 0.25 s, 90 at 0.5 s, 45 again at 0.75 s and 0 once the
        // clip has ended.
        const glm::quat want = EulerToQuat({pitch, 0, 0});
        EXPECT_NEAR(std::abs(glm::dot(robot.arm->GetTransform().LocalRotation(), want)), 1.0f,
                    1e-5f);
        EXPECT_EQ(robot.arm->GetTransform().LocalPosition(), glm::vec3(0.5f, 0, 0))
            << "what the clip leaves alone stays";
        EXPECT_NEAR(robot.hand->GetTransform().LocalPosition().y, 2.0f * c, 1e-5f);
        EXPECT_NEAR(robot.handMesh->GetMaterial().baseColor.a, 1.0f - c, 1e-5f);
        EXPECT_NEAR(robot.handMesh->GetMaterial().emission.r, c, 1e-5f);
        EXPECT_EQ(robot.lamp->ActiveSelf(), c < 0.5f) << "a step: the later key wins at 0.5";
        EXPECT_NEAR(robot.root->GetTransform().LocalScale().x, 1.0f + 2.0f * c, 1e-5f);
        // Weights run from 0 to 100 rather than 0 to 1, hence the wider tolerance.
        EXPECT_NEAR(robot.faceMesh->GetBlendShapeWeight(1), 100.0f * c, 1e-3f);
    }
}

// A transition cover: the cover's group fades in while its prompt slides up, grows, widens and
// tints; a plain child without UI components stands for a curve that cannot bind.
struct Cover {
    Engine engine;
    GameObject* root = GameObject::Create("Cover");
    GameObject* prompt = GameObject::Create("Prompt", &root->GetTransform());
    GameObject* plain = GameObject::Create("Plain", &root->GetTransform());
    CanvasGroup* group = root->AddComponent<CanvasGroup>();
    RectTransform* rootRect = root->AddComponent<RectTransform>();
    RectTransform* rect = prompt->AddComponent<RectTransform>();
    Image* image = prompt->AddComponent<Image>();
};

TEST(ClipSampler, UiCurvesDriveGraphicsGroupsAndRectangles) {
    Cover cover;
    // Only the x size and the green channel have curves; the 80 and the full red set here are
    // checked later to show that the rest is left alone.
    cover.rect->sizeDelta = {200, 80};
    cover.image->color = {1, 0, 0, 1};
    const ClipRef clip = test::ClipFromJson(R"({"length": 1, "curves": [
        {"property": "m_Alpha", "keys": [[0, 0], [1, 1]]},
        {"property": "m_AnchorMax.x", "keys": [[0, 0.5], [1, 1]]},
        {"path": "Prompt", "property": "m_AnchoredPosition.y", "keys": [[0, -300], [1, 0]]},
        {"path": "Prompt", "property": "m_SizeDelta.x", "keys": [[0, 200], [1, 400]]},
        {"path": "Prompt", "property": "localScale.x", "keys": [[0, 0.5], [1, 1]]},
        {"path": "Prompt", "property": "m_Color.g", "keys": [[0, 0], [1, 1]]},
        {"path": "Plain", "property": "m_Alpha", "keys": [[0, 0], [1, 1]]},
        {"path": "Plain", "property": "m_Color.a", "keys": [[0, 0], [1, 1]]},
        {"path": "Plain", "property": "m_AnchoredPosition.x", "keys": [[0, 0], [1, 1]]}]})");
    LogCapture log;
    ClipSampler sampler;
    // The last two arguments are looping and root motion, both off here.
    sampler.Bind(clip.Get(), *cover.root, false, false);
    // The three curves on "Plain" each lack their component. The curves on the other objects still
    // bind and are checked below.
    EXPECT_EQ(log.Count(LogLevel::Warning), 3u) << "each unbindable curve is reported";
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "has no CanvasGroup for m_Alpha"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "has no RectTransform for m_AnchoredPosition.x"));

    for (float t : {0.0f, 0.25f, 1.0f}) {
        SCOPED_TRACE(t);
        sampler.Apply(t);
        EXPECT_NEAR(cover.group->alpha, t, 1e-5f);
        EXPECT_NEAR(cover.rootRect->anchorMax.x, 0.5f + 0.5f * t, 1e-5f);
        EXPECT_EQ(cover.rootRect->anchorMax.y, 0.5f) << "the other axis is left alone";
        // At 0.25 s the prompt stands at -225, a quarter of the way up from -300 to 0.
        EXPECT_NEAR(cover.rect->anchoredPosition.y, -300.0f + 300.0f * t, 1e-3f);
        EXPECT_NEAR(cover.rect->sizeDelta.x, 200.0f + 200.0f * t, 1e-3f);
        EXPECT_EQ(cover.rect->sizeDelta.y, 80.0f);
        EXPECT_NEAR(cover.prompt->GetTransform().LocalScale().x, 0.5f + 0.5f * t, 1e-5f);
        EXPECT_NEAR(cover.image->color.g, t, 1e-5f);
        EXPECT_EQ(cover.image->color.r, 1.0f);
    }

    std::vector<std::string> problems;
    // Finds the same three problems without a sampler and adds them to the caller's list in the
    // order of the curves.
    CheckClipBindings(*clip, *cover.root, "cover clip", problems);
    // Fatal on failure, because the lines below index into the list.
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_NE(problems[0].find("m_Alpha needs a CanvasGroup on 'Plain'"), std::string::npos)
        << problems[0];
    EXPECT_NE(problems[1].find("needs a Graphic"), std::string::npos) << problems[1];
}

TEST(ClipSampler, LoopingClipsWrapAndRootMotionKeepsRootCurvesOut) {
    Robot robot;
    const ClipRef clip = test::ClipFromJson(R"({"length": 1, "loop": true, "curves": [
        {"property": "localPosition.z", "keys": [[0, 0], [1, 4]]},
        {"path": "Arm", "property": "localPosition.z", "keys": [[0, 0], [1, 4]]}]})");
    ClipSampler sampler;
    // With root motion on, the root's own position curve is not written, while the same curve on
    // the arm still is.
    sampler.Bind(clip.Get(), *robot.root, true, true);
    sampler.Apply(2.25);
    EXPECT_FLOAT_EQ(robot.arm->GetTransform().LocalPosition().z, 1.0f) << "2.25 s shows 0.25 s";
    EXPECT_FLOAT_EQ(robot.root->GetTransform().LocalPosition().z, 0.0f) << "left to root motion";
    // glm takes w first, so this is the identity: the motion comes out along the clip's own axes.
    // The two totals start at zero and identity, so afterwards they hold this span alone.
    glm::quat facing(1, 0, 0, 0);
    glm::vec3 moved(0.0f);
    glm::quat turned(1, 0, 0, 0);
    // From 0.75 to the first wrap is 1 m, the full second pass adds 4 m and the last 0.25 s
    // another 1 m, 6 m in all.
    sampler.AccumulateRootMotion(0.75, 2.25, facing, moved, turned);
    EXPECT_NEAR(moved.z, 6.0f, 1e-4f) << "1.5 passes of 4 m, through two wraps";
}

// ---------------------------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------------------------

struct EventCase {
    const char* what;
    bool loop;
    float length;
    float eventTime;
    // Seconds per frame. It may be longer than the clip, so that a single frame covers more than
    // one pass.
    double dt;
    int frames;
    size_t expectedCalls;
};

TEST(ClipSampler, EventsFireOncePerPass) {
    // A frame includes the moment at which it ends. In the third case 0.3125 s of a 0.25 s clip
    // meets the event at 0.0625 and again at exactly 0.3125, which gives 2. In the fourth, 1 s of
    // a 0.5 s clip meets it at 0, 0.5 and 1.0, which gives 3.
    const EventCase cases[] = {
        {"a frame that steps over the event time", false, 1.0f, 0.5f, 0.3, 4, 1},
        {"a looping clip, every pass", true, 1.0f, 0.5f, 0.25, 12, 3},
        {"one frame spanning two passes", true, 0.25f, 0.0625f, 0.3125, 1, 2},
        {"at 0: at the start and at every wrap", true, 0.5f, 0.0f, 0.25, 4, 3},
        {"at the end of a clip that stops", false, 1.0f, 1.0f, 0.25, 8, 1},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.what);
        Engine engine;
        GameObject* object = GameObject::Create("Box");
        auto* log = object->AddComponent<test::EventLog>();
        auto* player = object->AddComponent<ClipPlayer>();
        // The doubled braces are fmt's way of writing a single one. The bool prints as true or
        // false, which is valid JSON as it stands.
        player->clips = {NamedClip{
            "c",
            test::ClipFromJson(fmt::format(
                R"({{"length": {}, "loop": {}, "events": [{{"time": {}, "function": "Mark"}}]}})",
                c.length, c.loop, c.eventTime))}};
        ASSERT_TRUE(player->Play("c"));
        for (int i = 0; i < c.frames; ++i)
            engine.RunFrame(c.dt);
        // The clip that stops runs for 2 s although it lasts 1 s, so an event at its end must not
        // fire again in later frames.
        EXPECT_EQ(log->Count("Mark"), c.expectedCalls);
    }
}

TEST(ClipSampler, EventArgumentsReachTheOperationAndBadCallsAreLoggedOnce) {
    test::RegisterAnimTestTypes();
    Engine engine;
    GameObject* object = GameObject::Create("Box");
    auto* log = object->AddComponent<test::EventLog>();
    auto* player = object->AddComponent<ClipPlayer>();
    // Six events, of which four can be called. "Nope" is no known operation and the last "Say"
    // gets a number instead of text, so neither adds to the log.
    player->clips = {NamedClip{"c", test::ClipFromJson(R"({"length": 1, "loop": true, "events": [
        {"time": 0.1, "function": "Hit", "arg": 2},
        {"time": 0.2, "function": "Weigh", "arg": 1},
        {"time": 0.3, "function": "Say", "arg": "hi"},
        {"time": 0.4, "function": "Mark", "arg": 5},
        {"time": 0.5, "function": "Nope"},
        {"time": 0.6, "function": "Say", "arg": 3}]})")}};
    LogCapture capture;
    player->Play("c");
    for (int i = 0; i < 12; ++i)
        engine.RunFrame(0.25);  // three passes
    // Four good events in each of three passes. The first frame covers both 0.1 and 0.2, so events
    // within one frame must also come in order of time. Fatal on failure, because the entries are
    // read by index below.
    ASSERT_EQ(log->calls.size(), 12u);
    EXPECT_EQ(log->calls[0], "Hit 2");
    EXPECT_EQ(log->calls[1], "Weigh 1.00") << "an integer argument reaches a float operation";
    EXPECT_EQ(log->calls[2], "Say hi");
    EXPECT_EQ(log->calls[3], "Mark") << "an operation without a parameter ignores the argument";
    EXPECT_EQ(capture.Count(LogLevel::Warning), 2u)
        << "an unknown name and a wrong argument, each once over three passes";
}

}  // namespace
}  // namespace em
