/*
 * Sends each haptic request to the run trace and then, if haptics are on, to the device hook. The
 * named calls forward to Play, which reads the switch and the hook from process-wide statics that
 * have no lock.
 */
#include "platform/services/haptics.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "platform/core/trace.h"

namespace em {

namespace {
// A function-local static is built on first use, so the hook can be set even during static
// initialisation.
std::function<void(HapticKind)>& DeviceHook() {
    static std::function<void(HapticKind)> hook;
    return hook;
}
bool& EnabledFlag() {
    static bool enabled = true;
    return enabled;
}
}  // namespace

std::string_view ToString(HapticKind kind) {
    switch (kind) {
        case HapticKind::Light:
            return "light";
        case HapticKind::Medium:
            return "medium";
        case HapticKind::Heavy:
            return "heavy";
        case HapticKind::Success:
            return "success";
    }
    // Reached only by a value cast from outside the enum.
    return "unknown";
}

void Haptics::Light() {
    Play(HapticKind::Light);
}
void Haptics::Medium() {
    Play(HapticKind::Medium);
}
void Haptics::Heavy() {
    Play(HapticKind::Heavy);
}
void Haptics::Success() {
    Play(HapticKind::Success);
}

void Haptics::Play(HapticKind kind) {
    const bool enabled = EnabledFlag();
    if (Trace::Enabled()) {
        if (enabled)
            Trace::Write("haptic", {{"kind", ToString(kind)}});
        else
            Trace::Write("haptic", {{"kind", ToString(kind)}, {"off", true}});
    }
    if (!enabled) return;
    // An empty std::function tests false, so without a hook the call ends here.
    if (const auto& hook = DeviceHook()) hook(kind);
}

void Haptics::SetEnabled(bool enabled) {
    EnabledFlag() = enabled;
}

bool Haptics::Enabled() {
    return EnabledFlag();
}

void Haptics::SetDeviceHook(std::function<void(HapticKind)> hook) {
    DeviceHook() = std::move(hook);
}

}  // namespace em
