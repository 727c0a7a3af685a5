/*
 * Plays one named clip at a time on its object through a single sampler. Play() binds the clip and
 * writes its first pose; Update() then advances the time, fires the events passed and writes the
 * new pose. An event may itself call Play(), which is why Update() stores the new time before
 * firing and checks the sampler's serial after.
 */
#include "platform/anim/clip_player.h"

#include <fmt/format.h>
#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace em {

std::string_view NamedClip::Key() const {
    // An unnamed entry goes by its asset's name; with an inline or missing clip the key stays
    // empty.
    if (!name.empty() || !clip || clip.IsInline()) return name;
    return clip->Name();
}

const NamedClip* ClipPlayer::Find(std::string_view name) const {
    for (const NamedClip& c : clips)
        if (c.Key() == name) return &c;
    return nullptr;
}

bool ClipPlayer::Play(std::string_view name) {
    const NamedClip* entry = Find(name);
    if (!entry || !entry->clip) {
        Log::Error(fmt::format("ClipPlayer: no clip named '{}'", name), this);
        return false;
    }
    current_ = entry->clip;
    currentName_ = name;
    time_ = 0.0;
    playing_ = true;
    // Makes the next Update() include events at time 0.
    started_ = true;
    sampler_.Bind(current_.Get(), GetGameObject(), current_->loop, false);
    sampler_.Apply(0.0);
    return true;
}

bool ClipPlayer::PlayDefault() {
    if (!defaultClip.empty()) return Play(defaultClip);
    if (clips.empty()) {
        Log::Error("ClipPlayer: no clips to play", this);
        return false;
    }
    return Play(clips.front().Key());
}

void ClipPlayer::Stop() {
    playing_ = false;
}

bool ClipPlayer::IsPlaying(std::string_view name) const {
    return playing_ && currentName_ == name;
}

float ClipPlayer::ClipLength(std::string_view name) const {
    const NamedClip* entry = Find(name);
    if (!entry || !entry->clip) {
        Log::Error(fmt::format("ClipPlayer: no clip named '{}'", name), this);
        return 0.0f;
    }
    return entry->clip->Length();
}

void ClipPlayer::Update(float deltaTime) {
    if (!playing_ || !IsRunning() || !current_) return;
    const double from = time_;
    double to = from + static_cast<double>(std::max(deltaTime, 0.0f)) *
                           static_cast<double>(std::max(speed, 0.0f));
    const bool ends = !current_->loop && to >= current_->Length();
    // A clip of length 1 at 0.9 advanced by 0.2 stops at 1, not 1.1; a looping clip's time keeps
    // growing unwrapped.
    if (ends) to = current_->Length();
    time_ = to;
    const bool includeStart = started_;
    started_ = false;
    const uint32_t serial = sampler_.Serial();
    sampler_.FireEvents(from, to, includeStart);
    if (sampler_.Serial() != serial) return;  // an event played a clip: it has its first pose
    // Cleared after the events, so reaching the end does not make IsPlaying() false for their
    // handlers.
    if (ends) playing_ = false;
    sampler_.Apply(time_);
}

void ClipPlayer::OnEnable() {
    if (playAutomatically && !clips.empty()) PlayDefault();
}

void ClipPlayer::OnFrame() {
    Update(Time::DeltaTime());
}

}  // namespace em
