/*
 * Operations of the typed data assets that are too long for the header. Those that change the
 * asset compute a new value and pass it to SetValue, so there is one way in for writes. With a
 * null object or transform they log and return before that call, and Format only reads.
 */
#include "foundations/typed_data.h"

#include <cstdint>

#include "foundations/composite_format.h"
#include "foundations/value_traits.h"
#include "platform/core/log.h"

namespace em {

void IntScriptableData::Add(int i) {
    // With Value 2147483000 and an i of 1000 the result is 2147483647.
    SetValue(SaturatingAdd(Value(), i));
}

void IntScriptableData::Multiply(int m) {
    SetValue(SaturatingMultiply(Value(), m));
}

void StringScriptableData::FromObject(Object* obj) {
    if (!obj) {
        Log::Warning("FromObject: no object given; the value stays as it was", this);
        return;
    }
    SetValue(ToText(obj));
}

std::string StringScriptableData::Format(const std::string& format) const {
    std::string error;
    std::string text = FormatComposite(format, BoxedValue(Value()), &error);
    if (!error.empty()) Log::Warning("Format: " + error, this);
    return text;
}

void Vector2ScriptableData::Set(Transform* position) {
    if (!position) {
        Log::Warning("Set: no transform given; the value stays as it was", this);
        return;
    }
    const glm::vec3 p = position->Position();
    // The z coordinate is dropped.
    SetValue(glm::vec2(p.x, p.y));
}

void Vector3ScriptableData::Set(Transform* position) {
    if (!position) {
        Log::Warning("Set: no transform given; the value stays as it was", this);
        return;
    }
    SetValue(position->Position());
}

}  // namespace em
