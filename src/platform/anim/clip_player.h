#pragma once
// ClipPlayer: plays one named clip at a time on its object, without a state machine (doors,
// pick-up spins, a flash on a gate). Game time, scaled by `speed`; a clip that does not loop
// stops on its last pose.

#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animation_clip.h"
#include "platform/anim/clip_sampler.h"
#include "platform/core/component.h"

namespace em {

template <class T>
class TypeBuilder;

/// One entry of a player's clip list. Content: {"name": "Open", "clip": {"asset": "DoorOpen"}}
/// or {"name": "Spin", "clip": {...an inline clip...}}; without a name, a linked asset's name.
struct NamedClip {
    static void Reflect(TypeBuilder<NamedClip>& t);
    std::string name;
    ClipRef clip;

    /// `name`, or the linked asset's name when it is empty.
    std::string_view Key() const;
};

class ClipPlayer : public Component {
  public:
    static void Reflect(TypeBuilder<ClipPlayer>& t);

    std::vector<NamedClip> clips;
    /// Played on enable when playAutomatically; empty means the first clip.
    std::string defaultClip;
    bool playAutomatically = true;
    /// Multiplies game time; below 0 counts as 0.
    float speed = 1.0f;

    /// Starts the named clip from its beginning and writes its first pose; an unknown name
    /// logs an error and changes nothing (false).
    bool Play(std::string_view name);
    /// Plays defaultClip (or the first clip).
    bool PlayDefault();
    /// Stops where it is; the pose stays as it was last written.
    void Stop();
    /// A clip is playing (a clip that does not loop stops at its end).
    bool IsPlaying() const { return playing_; }
    /// The named clip is the one playing.
    bool IsPlaying(std::string_view name) const;
    /// Seconds of one pass of the named clip; 0 and an error log for an unknown name.
    float ClipLength(std::string_view name) const;
    /// Clip seconds since the playing (or last played) clip started, not wrapped.
    double ClipTime() const { return time_; }

    /// Advances by `deltaTime` game seconds (times `speed`); nothing while not running.
    /// OnFrame calls it with Time::DeltaTime().
    void Update(float deltaTime);

    void OnEnable() override;
    void OnFrame() override;

  private:
    const NamedClip* Find(std::string_view name) const;

    ClipSampler sampler_;
    ClipRef current_;  // keeps an inline clip alive while it plays, whatever `clips` becomes
    std::string currentName_;
    double time_ = 0.0;
    bool playing_ = false;
    bool started_ = false;  // nothing has passed since Play: events at 0 are due
};

}  // namespace em
