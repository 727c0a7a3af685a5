/*
 * Free functions that forward to the current AudioSystem, looked up afresh on each call, so no
 * state is held here. Both play functions meet in PlayPanned, which differ only in the pan they
 * pass. Without an audio system, setters do nothing and getters report unmuted at full volume.
 */
#include "platform/audio/sound.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/audio/audio_system.h"
#include "platform/core/trace.h"
#include "platform/render/camera.h"

namespace em::Sound {

namespace {
// How far to one side a sound at the screen's edge goes: full pan sounds wrong on headphones.
constexpr float kPanWidth = 0.8f;

bool PlayPanned(std::string_view name, float volume, float pan) {
    if (name.empty()) return false;
    if (AudioSystem* audio = AudioSystem::Current()) {
        if (!audio->Play(name, volume, pan)) return false;
    }
    // Reached only after the audio system accepted the sound, or when there is none; a refused
    // play leaves no trace.
    if (Trace::Enabled()) Trace::Write("sound", nlohmann::ordered_json{{"name", name}});
    return true;
}
}  // namespace

bool Play(std::string_view name, float volume) {
    return PlayPanned(name, volume, 0.0f);
}

bool PlayAt(std::string_view name, const glm::vec3& world, float volume) {
    return PlayPanned(name, volume, PanFor(world));
}

float PanFor(const glm::vec3& world) {
    const Camera* camera = Camera::Main();
    if (!camera) return 0.0f;
    const glm::vec3 screen = camera->WorldToScreenPoint(world);
    const int width = camera->PixelWidth();
    if (screen.z <= 0.0f || width <= 0) return 0.0f;
    // Clamping before scaling keeps off-screen points within the edge pan: x = 810 on a 1080 wide
    // screen gives 0.5, then a pan of 0.4.
    const float side = std::clamp(2.0f * screen.x / static_cast<float>(width) - 1.0f, -1.0f, 1.0f);
    return side * kPanWidth;
}

void SetMuted(bool muted) {
    if (AudioSystem* audio = AudioSystem::Current()) audio->SetMuted(muted);
}

bool IsMuted() {
    const AudioSystem* audio = AudioSystem::Current();
    return audio && audio->Muted();
}

void ToggleMute() {
    SetMuted(!IsMuted());
}

void SetMasterVolume(float volume) {
    if (AudioSystem* audio = AudioSystem::Current()) audio->SetMasterVolume(volume);
}

float MasterVolume() {
    const AudioSystem* audio = AudioSystem::Current();
    return audio ? audio->MasterVolume() : 1.0f;
}

}  // namespace em::Sound
