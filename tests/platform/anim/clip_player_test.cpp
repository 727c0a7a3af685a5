/*
 * Plays named clips on a door through ClipPlayer and reads the result from the door's transform
 * and the player's state. The Door fixture sets up the clips while the object is inactive, then
 * activates it, which starts the default clip if automatic play is on. The tests then advance time
 * with Seconds and check looping, stopping and unknown names.
 */
#include "platform/anim/clip_player.h"

#include <gtest/gtest.h>

#include "anim_test_support.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"

namespace em {
namespace {

// A door: "Open" slides it 2 m up in half a second and stops, "Idle" bobs it forever.
struct Door {
    Engine engine;
    GameObject* object = GameObject::Create("Door");
    ClipPlayer* player = nullptr;

    explicit Door(bool playAutomatically) {
        // An active object would enable the player as soon as it is added, before it had clips or
        // a default to play.
        object->SetActive(false);  // fill the fields before the player first runs
        player = object->AddComponent<ClipPlayer>();
        player->clips = {
            NamedClip{"Open", test::ClipFromJson(R"({"length": 0.5, "curves": [
                {"property": "localPosition.y", "keys": [[0, 0], [0.5, 2]]}]})")},
            NamedClip{"Idle", test::ClipFromJson(R"({"loop": true, "curves": [
                {"property": "localPosition.x", "keys": [[0, 0], [1, 0.5], [2, 0]]}]})")},
        };
        player->defaultClip = "Idle";
        player->playAutomatically = playAutomatically;
        object->SetActive(true);
    }
    // Adding 0.5 rounds to the nearest whole frame, so 0.25 s runs 8 frames even if the product
    // falls just short.
    void Seconds(double s) {
        for (int i = 0; i < static_cast<int>(s * 32.0 + 0.5); ++i)
            engine.RunFrame(1.0 / 32.0);
    }
};

TEST(ClipPlayer, LengthsByNameAndUnknownNames) {
    Door door(false);
    struct Case {
        const char* name;
        float length;
        bool error;
    };
    const Case cases[] = {
        {"Open", 0.5f, false},
        {"Idle", 2.0f, false},  // no length given: up to the last key
        {"Close", 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so an error from one name is not counted for the next.
        LogCapture log;
        EXPECT_FLOAT_EQ(door.player->ClipLength(c.name), c.length);
        EXPECT_EQ(log.Count(LogLevel::Error), c.error ? 1u : 0u);
    }
    LogCapture log;
    EXPECT_FALSE(door.player->Play("Close"));
    EXPECT_FALSE(door.player->IsPlaying());
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

TEST(ClipPlayer, PlaysTheDefaultOnEnableAndStopsAtTheEndOfAClipThatDoesNotLoop) {
    Door door(true);
    EXPECT_TRUE(door.player->IsPlaying("Idle"));
    door.Seconds(0.5);
    // Halfway to the key at 1 s, where x is 0.5.
    EXPECT_NEAR(door.object->GetTransform().LocalPosition().x, 0.25f, 1e-5f);

    ASSERT_TRUE(door.player->Play("Open"));
    EXPECT_TRUE(door.player->IsPlaying("Open"));
    EXPECT_FALSE(door.player->IsPlaying("Idle"));
    door.Seconds(0.25);
    EXPECT_NEAR(door.object->GetTransform().LocalPosition().y, 1.0f, 1e-5f);
    // Runs 0.25 s past the end of "Open", so the pose must hold after the clip has stopped.
    door.Seconds(0.5);
    EXPECT_FALSE(door.player->IsPlaying());
    EXPECT_FLOAT_EQ(door.object->GetTransform().LocalPosition().y, 2.0f) << "holds the end pose";

    door.player->Play("Idle");
    door.Seconds(0.25);
    door.player->Stop();
    // Read after Stop and compared after another 0.5 s, in which a running "Idle" would have moved
    // the door.
    const float x = door.object->GetTransform().LocalPosition().x;
    door.Seconds(0.5);
    EXPECT_FALSE(door.player->IsPlaying("Idle"));
    EXPECT_FLOAT_EQ(door.object->GetTransform().LocalPosition().x, x) << "stopped where it was";
}

// The default clip is still set, so only the flag keeps it from playing; "Idle" would have brought
// x to 0.125 by now.
TEST(ClipPlayer, WithoutPlayAutomaticallyNothingPlays) {
    Door door(false);
    door.Seconds(0.25);
    EXPECT_FALSE(door.player->IsPlaying());
    EXPECT_EQ(door.object->GetTransform().LocalPosition(), glm::vec3(0.0f));
}

}  // namespace
}  // namespace em
