// The scripted-input parser takes any bytes: it either refuses them with a message, or gives a
// script whose events come out in time order.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/input/scripted_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::optional<em::ScriptedInput> script =
        em::ScriptedInput::FromText(text, "fuzz.json", &error);
    if (!script) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    std::vector<em::PointerEvent> events;
    script->Poll(1e300, events);
    if (!script->Finished()) std::abort();
    return 0;
}
