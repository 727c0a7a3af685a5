#pragma once
// Shared by the animation tests: clips written as content JSON, a component whose operations
// animation events call, and the fixture folder.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animation_codecs.h"
#include "platform/anim/animation_types.h"
#include "platform/content/reflection.h"
#include "platform/core/component.h"
#include "platform/platform_types.h"

namespace em::test {

/// Records the event calls it receives as "Hit 2", "Mark", "Say hello", "Weigh 0.5".
class EventLog : public Component {
  public:
    std::vector<std::string> calls;
    void Hit(int n) { calls.push_back("Hit " + std::to_string(n)); }
    void Mark() { calls.push_back("Mark"); }
    void Say(std::string text) { calls.push_back("Say " + text); }
    void Weigh(float w) { calls.push_back("Weigh " + std::to_string(w).substr(0, 4)); }
    size_t Count(std::string_view call) const {
        size_t n = 0;
        for (const std::string& c : calls)
            n += c == call ? 1 : 0;
        return n;
    }
};

inline void RegisterAnimTestTypes() {
    RegisterPlatformTypes();
    RegisterAnimationTypes();
    RegisterComponent<EventLog>("AnimEventLog", [](TypeBuilder<EventLog>& t) {
        t.Operation("Hit", &EventLog::Hit)
            .Operation("Mark", &EventLog::Mark)
            .Operation("Say", &EventLog::Say)
            .Operation("Weigh", &EventLog::Weigh);
    });
}

/// A clip read from content JSON as an inline clip would be; fails the test on read errors.
inline ClipRef ClipFromJson(std::string_view text) {
    RegisterAnimTestTypes();
    std::vector<ContentError> errors;
    ReadContext ctx("test clip", errors);
    ClipRef clip;
    Codec<ClipRef>::Read(Json::parse(text), clip, ctx);
    for (const ContentError& e : errors)
        ADD_FAILURE() << e.ToString();
    return clip;
}

/// tests/data/anim/<name>
inline std::string AnimFixture(std::string_view name) {
    return EM_SOURCE_DIR "/tests/data/anim/" + std::string(name);
}

}  // namespace em::test
