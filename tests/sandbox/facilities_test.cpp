/*
 * Runs the facilities scene for ten seconds under a drag script, captures the trace and boils each
 * event down to a short string, so that one comparison checks both the set of events and their
 * order. An extra, lost or swapped event fails the test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "common/shipped_run.h"
#include "platform/core/trace.h"

namespace em::sandbox {
namespace {

namespace fs = std::filesystem;

// The facilities scene run headless with a scripted drag: right, then back left past the
// middle. Every event the scene is built to show must be in the trace, in order.
TEST(FacilitiesSandbox, ScriptedDragSteersThroughGatesToTheEnd) {
    const fs::path save = test::FreshFolder("em_facilities_run");
    app::RunOptions o = test::ShippedRun("Facilities", save);
    o.seconds = 10.0;
    o.inputScript = fs::path(EM_SOURCE_DIR) / "tests/data/sandbox/drag.json";
    Trace::BeginCapture();
    ASSERT_EQ(app::RunGame(o), 0);
    std::vector<std::string> events;
    for (const std::string& line : Trace::EndCapture()) {
        const size_t at = line.find("\"event\":\"");
        if (at == std::string::npos) continue;
        // The marker is 9 characters long, so this is the first character of the event's name,
        // which runs to the next quote.
        const size_t from = at + 9;
        std::string e = line.substr(from, line.find('"', from) - from);
        // Log lines share the trace but are no scene events.
        if (e == "log") continue;
        // Details are appended in this order, not in the order of the line: a gate_enter line with
        // gate Gate1 becomes "gate_enter Gate1". A quoted value ends at its quote, the bare number
        // of offset at a comma or brace.
        for (const char* key : {"\"gate\":\"", "\"text\":\"", "\"offset\":"}) {
            const size_t k = line.find(key);
            if (k == std::string::npos) continue;
            const size_t v = k + std::strlen(key);
            e += " " + line.substr(v, line.find_first_of("\",}", v) - v);
        }
        events.push_back(e);
    }
    const std::vector<std::string> expected = {"coin_landed",
                                               "gate_enter Gate1",
                                               "hud",
                                               "gate_exit Gate1",
                                               "steer 2.3",
                                               "gate_enter Gate2",
                                               "hud",
                                               "gate_exit Gate2",
                                               "note halfway",
                                               "steer -0.82",
                                               "gate_enter Gate3",
                                               "hud",
                                               "gate_exit Gate3",
                                               "note end of path",
                                               "end"};
    EXPECT_EQ(events, expected);
    fs::remove_all(save);
}

}  // namespace
}  // namespace em::sandbox
