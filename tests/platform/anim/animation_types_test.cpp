/*
 * Loads two fixture folders through the whole content path. The good one is instantiated and run
 * frame by frame, so that the animator, the clip player, their events and the animated objects are
 * checked together. The broken one must be refused with a known set of errors. Types are
 * registered before each load, because the fixtures use the event log component and its
 * operations.
 */
#include "platform/anim/animation_types.h"

#include <gtest/gtest.h>

#include "anim_test_support.h"
#include "platform/anim/animator.h"
#include "platform/anim/clip_player.h"
#include "platform/content/content_loader.h"
#include "platform/content/instantiate.h"
#include "platform/engine/engine.h"
#include "platform/render/renderers.h"

namespace em {
namespace {

// A power of two is exact in binary, so adding up frames brings no rounding error and times such
// as 0.25 and 0.5 are hit exactly.
constexpr double kDt = 1.0 / 32.0;

// Runs the nearest whole number of frames: 0.25 s is 8 frames and 0.5 s is 16. A time that is not
// a multiple of 1/32 s is rounded, not run exactly.
void Seconds(Engine& engine, double s) {
    for (int i = 0; i < static_cast<int>(s / kDt + 0.5); ++i)
        engine.RunFrame(kDt);
}

TEST(AnimationContent, ControllersClipsAndPlayersLoadAndRun) {
    test::RegisterAnimTestTypes();
    LoadResult content = ContentDatabase::Load(test::AnimFixture("good"));
    ASSERT_TRUE(content.Ok()) << content.FormatErrors();
    Engine engine;

    GameObject* robot = Instantiate(content.database->Template("templates/robot.json"));
    ASSERT_NE(robot, nullptr);
    auto* animator = robot->GetComponent<Animator>();
    auto* log = robot->GetComponent<test::EventLog>();
    // Held by reference, so the check after the frames sees what the animation wrote to the
    // material in the meantime.
    const Material& lamp = robot->GetTransform()
                               .Find("Lamp")
                               ->GetGameObject()
                               .GetComponent<MeshRenderer>()
                               ->GetMaterial();
    // The default state is current before any frame has run.
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    Seconds(engine, 0.25);
    EXPECT_NEAR(lamp.baseColor.g, 0.25f, 1e-5f) << "the inline clip of the default state";

    animator->SetTrigger("Wave");
    Seconds(engine, 0.5);
    EXPECT_EQ(animator->CurrentStateName(), "Wave");
    // The count is exact, so an event that fired again on a later frame would fail here as well as
    // one that never fired.
    EXPECT_EQ(log->Count("Hit 2"), 1u) << "the linked clip's event, on the animated object";
    EXPECT_NEAR(robot->GetTransform().Find("Arm")->LocalEulerAngles().z, 45.0f, 1e-3f);
    // Together with the half second above this makes one second in Wave, enough for the state to
    // end and fall back to Idle without another trigger.
    Seconds(engine, 0.5);
    EXPECT_EQ(animator->CurrentStateName(), "Idle") << "the state's loop: false ends the wave";

    animator->SetFloat("Speed", 1.0f);
    Seconds(engine, 0.25);
    EXPECT_EQ(animator->CurrentStateName(), "Run");
    // 0.25 s at speed 2 is 0.5 s of a one-second state, hence 0.5.
    EXPECT_FLOAT_EQ(animator->GetCurrentStateInfo().normalizedTime, 0.5f)
        << "a state without a clip lasts a second; its speed is 2";

    GameObject* door = Instantiate(content.database->Template("templates/door.json"));
    auto* player = door->GetComponent<ClipPlayer>();
    // Open plays without a call to start it.
    EXPECT_TRUE(player->IsPlaying("Open"));
    EXPECT_FLOAT_EQ(player->ClipLength("Wave"), 1.0f) << "named after its asset";
    Seconds(engine, 0.5);
    // Open has ended by now, as the last check shows, and the door stays at the height it reached
    // instead of going back.
    EXPECT_FLOAT_EQ(door->GetTransform().LocalPosition().y, 2.0f);
    EXPECT_EQ(door->GetComponent<test::EventLog>()->Count("Mark"), 1u);
    EXPECT_FALSE(player->IsPlaying());
}

TEST(AnimationContent, BrokenFilesAreRefusedWithFileAndJsonPath) {
    struct Expected {
        const char* file;
        const char* jsonPath;
        const char* message;
    };
    // Paths hold array positions, so inserting an entry in a fixture shifts the rows after it.
    // Several rows share both file and path, and there the message alone tells them apart.
    const Expected expected[] = {
        {"data/BadClip.json", "/length", "length must be 0"},
        {"data/BadClip.json", "/curves/0/property", "unknown property 'localPos.x'"},
        {"data/BadClip.json", "/curves/1/keys/1", "keys must be in time order"},
        {"data/BadClip.json", "/events/0/function", "needs the name of the operation"},
        {"data/BadController.json", "/parameters/2/name", "parameter 'Speed' is defined twice"},
        {"data/BadController.json", "/defaultState", "unknown state 'Sleep'"},
        {"data/BadController.json", "/transitions/0/to", "unknown state 'Fly'"},
        {"data/BadController.json", "/transitions/1/conditions/0/mode",
         "If does not apply to Float parameter 'Speed'"},
        {"data/BadController.json", "/transitions/2", "needs a condition or \"hasExitTime\""},
        {"data/BadController.json", "/transitions/3/conditions/0/parameter",
         "unknown parameter 'Lane'"},
        {"data/BadParameter.json", "/parameters/0/default", "a trigger has no default"},
        {"data/NoStates.json", "/states", "a controller needs at least one state"},
        {"data/BadParameter.json", "/states/0/clip/asset", "no data asset 'Nope'"},
        {"templates/robot.json", "/components/0/controller",
         "event 'Explode' at 0.5 s: no component of 'Robot' has an operation of that name"},
        {"templates/robot.json", "/components/0/controller",
         "localPosition.x of 'Arm': 'Robot' has no object at that path"},
        {"templates/door.json", "/components/0/clips", "_BaseColor.r needs a MeshRenderer"},
        {"templates/door.json", "/components/0/clips",
         "event 'Say' at 0.1 s gives an int argument to Say(string)"},
        {"templates/door.json", "/components/0/clips", "defaultClip 'Close' is not in the list"},
    };
    test::RegisterAnimTestTypes();
    LoadResult result = ContentDatabase::Load(test::AnimFixture("broken"));
    ASSERT_FALSE(result.Ok());
    // The equal count, with every row found below, rules out unexpected errors: a new fault in the
    // fixture needs a new row here. It is an EXPECT so that the loop still runs and names the
    // missing rows.
    EXPECT_EQ(result.errors.size(), std::size(expected)) << result.FormatErrors();
    for (const Expected& want : expected) {
        bool found = false;
        // Searches the whole list for each row, so the order in which the loader reports its
        // errors does not matter.
        for (const ContentError& got : result.errors)
            found = found || (got.file == want.file && got.jsonPath == want.jsonPath &&
                              got.message.find(want.message) != std::string::npos);
        EXPECT_TRUE(found) << "missing: " << want.file << ": " << want.jsonPath << ": "
                           << want.message << "\ngot:\n"
                           << result.FormatErrors();
    }
}

}  // namespace
}  // namespace em
