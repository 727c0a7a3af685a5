/*
 * Checks that each haptic call writes a trace line and calls the device hook, and that either
 * works without the other. Hook and trace clock are static, so the tests put them back.
 */
#include "platform/services/haptics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/trace.h"

namespace em {
namespace {

TEST(Haptics, EveryKindIsTracedAndReachesTheDeviceHookInOrder) {
    std::vector<HapticKind> felt;
    Haptics::SetDeviceHook([&](HapticKind kind) { felt.push_back(kind); });
    Trace::SetClock(4, 0.5);
    Trace::BeginCapture();
    Haptics::Light();
    Haptics::Medium();
    Haptics::Heavy();
    Haptics::Success();
    const std::vector<std::string> lines = Trace::EndCapture();
    // The hook refers to a local vector, so it is cleared before that vector goes out of scope.
    Haptics::SetDeviceHook({});
    Trace::SetClock(0, 0.0);

    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], R"({"frame":4,"t":0.5,"event":"haptic","kind":"light"})");
    EXPECT_EQ(lines[1], R"({"frame":4,"t":0.5,"event":"haptic","kind":"medium"})");
    EXPECT_EQ(lines[2], R"({"frame":4,"t":0.5,"event":"haptic","kind":"heavy"})");
    EXPECT_EQ(lines[3], R"({"frame":4,"t":0.5,"event":"haptic","kind":"success"})");
    EXPECT_EQ(felt, (std::vector<HapticKind>{HapticKind::Light, HapticKind::Medium,
                                             HapticKind::Heavy, HapticKind::Success}));
}

TEST(Haptics, WithoutAHookOrATraceNothingHappens) {
    Haptics::SetDeviceHook({});
    Haptics::Heavy();  // must simply return
    Trace::BeginCapture();
    Haptics::Light();
    // Heavy ran before the capture began, so Light alone is counted.
    EXPECT_EQ(Trace::EndCapture().size(), 1u) << "the trace does not need a device";
}

}  // namespace
}  // namespace em
