/*
 * Checks how pointer events become per-frame input state. A JSON script is fed through the engine
 * and the static Input queries are read after each frame; malformed scripts must fail with a
 * message that names the faulty entry. The last test bypasses the engine and hands events straight
 * to InputState to check the multi-touch switch.
 */
#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/input/scripted_input.h"

namespace em {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// On a parse error this records a failure with the message and returns an empty script, so the
// test goes on without dereferencing an empty result.
ScriptedInput Script(const std::string& json) {
    std::string error;
    auto s = ScriptedInput::FromText(json, "script.json", &error);
    EXPECT_TRUE(s) << error;
    return s ? *s : ScriptedInput({});
}

TEST(ScriptedInput, DrivesThePointerFrameByFrame) {
    Engine engine;
    // Down in frame 2, moves in frame 3, a tap (down and up) inside frame 5.
    ScriptedInput script = Script(R"({"events": [
        {"t": 0.030, "down": [100, 50]},
        {"t": 0.040, "move": [130, 50]},
        {"t": 0.055, "up":   [130, 50]},
        {"t": 0.070, "down": [10, 10]},
        {"t": 0.075, "up":   [12, 10]}]})");
    engine.SetInputSource(&script);
    struct Frame {
        bool down, held, up;
        float x;
    };
    // Frame n takes the events up to n/60 s: 0.030 falls in frame 2, which ends at 0.0333, and
    // 0.055 in frame 4, which ends at 0.0667. In frame 5 the finger goes down and up, so both
    // edges are set while held is false, and x is that of the last event.
    const Frame expected[] = {{false, false, false, 0},
                              {true, true, false, 100},
                              {false, true, false, 130},
                              {false, false, true, 130},
                              {true, false, true, 12}};
    for (const Frame& f : expected) {
        engine.RunFrame(kFrame);
        SCOPED_TRACE("frame " + std::to_string(Time::FrameCount()));
        EXPECT_EQ(Input::GetPointerDown(), f.down);
        EXPECT_EQ(Input::GetPointer(), f.held);
        EXPECT_EQ(Input::GetPointerUp(), f.up);
        EXPECT_FLOAT_EQ(Input::PointerPosition().x, f.x);
    }
    EXPECT_TRUE(script.Finished());
}

TEST(ScriptedInput, BadScriptsNameTheEntry) {
    const std::pair<const char*, const char*> cases[] = {
        {"[1,2]", "script.json: /: expected an object"},
        {"{\"events\": [{\"down\": [1, 2]}]}", "script.json: /events/0/t: expected a time"},
        {"{\"events\": [{\"t\": 1, \"down\": [1]}]}",
         "script.json: /events/0/down: expected a pixel"},
        {"{\"events\": [{\"t\": 1}]}", "script.json: /events/0: expected exactly one"},
        {"{\"events\": [{\"t\": 1, \"up\": [1, 1], \"finger\": -1}]}", "/events/0/finger"},
        {"{oops", "script.json: /: not valid JSON"},
        {"{\"events\": [\n  {\"t\": 1,, \"up\": [1, 1]}]}", "at line 2, column 11"},
        {"{\"events\": [{\"t\": 1e400, \"up\": [1, 1]}]}", "number out of range"},
        {"{\"events\": [{\"t\": 1, \"up\": [1, 1], \"finger\": 2147483648}]}",
         "/events/0/finger: a finger number too large"},
        {"{\"events\": [{\"t\": 1, \"up\": [1, 1], \"finger\": 99999999999}]}",
         "/events/0/finger: a finger number too large"},
        {"{\"events\": [{\"t\": 1, \"up\": [1, 1], \"finger\": 1.5}]}",
         "/events/0/finger: expected a finger number, a whole number"},
        {"{\"events\": [{\"t\": 1, \"up\": [1e300, 1]}]}",
         "/events/0/up: a pixel position too large"},
    };
    for (const auto& [text, message] : cases) {
        std::string error;
        EXPECT_FALSE(ScriptedInput::FromText(text, "script.json", &error)) << text;
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}

TEST(InputState, SecondFingerIgnoredWithoutMultiTouch) {
    InputState s;
    s.multiTouchEnabled = false;
    // Both fingers land in the same frame, but with multi-touch off a touch is kept for one of
    // them.
    s.BeginFrame({{PointerEvent::Kind::Down, {1, 1}, 0}, {PointerEvent::Kind::Down, {5, 5}, 1}});
    EXPECT_EQ(s.touches.size(), 1u);
    s.multiTouchEnabled = true;
    // Finger 0 has no event here, so its touch stays in the list as Stationary, while finger 1 is
    // now accepted as a new touch.
    s.BeginFrame({{PointerEvent::Kind::Down, {5, 5}, 1}});
    ASSERT_EQ(s.touches.size(), 2u);
    EXPECT_EQ(s.touches[0].phase, TouchPhase::Stationary);
    EXPECT_EQ(s.touches[1].phase, TouchPhase::Began);
    EXPECT_FALSE(s.pointerDown) << "only the first finger is the pointer";
}

}  // namespace
}  // namespace em
