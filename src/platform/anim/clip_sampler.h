#pragma once
// ClipSampler: one clip bound to one object tree. Binding resolves each curve's path and the
// component it needs once, so sampling a frame is curve evaluations and property writes with
// no lookups by name and no allocation. Animators and clip players each own one.
//
// Times given to the sampler are clip seconds since the clip started, not wrapped: a looping
// clip of 1 s at time 2.25 shows its pose at 0.25 and has passed each event twice.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/anim/animation_clip.h"
#include "platform/core/object.h"

namespace em {

class CanvasGroup;
class GameObject;
class Graphic;
class MeshRenderer;
class RectTransform;
class SkinnedMeshRenderer;
class Transform;

class ClipSampler {
  public:
    /// Binds `clip` (not owned; may be null: nothing is animated) to the tree under `root`.
    /// `loop` wraps times at the clip's length; without it times hold at the ends. With
    /// `rootMotion`, curves on the root's localPosition and localEulerAngles are left out of
    /// Apply and read by AccumulateRootMotion instead. Curves whose path or component is
    /// missing are skipped, each logged once for the life of the sampler.
    void Bind(const AnimationClip* clip, GameObject& root, bool loop, bool rootMotion);
    /// Forgets the clip and the tree; Apply does nothing until the next Bind.
    void Unbind();
    /// Room for clips of up to `curves` curves, so binding them later allocates nothing.
    void Reserve(size_t curves);

    const AnimationClip* Clip() const { return clip_; }
    bool Loop() const { return loop_; }
    bool RootMotion() const { return rootMotion_; }
    /// Seconds of one pass of the bound clip; 0 when none is bound.
    float Length() const;
    /// Grows on every Bind / Unbind: a caller can tell that an event rebound the sampler.
    uint32_t Serial() const { return serial_; }

    /// Writes every bound property as the clip has it at `time` (clip seconds).
    void Apply(double time);

    /// Calls the events whose times fall in (from, to] (and at `from` itself with
    /// includeStart), in time order, once for each pass of a looping clip. Returns false when a
    /// called operation rebound this sampler (the remaining events are then skipped).
    bool FireEvents(double from, double to, bool includeStart);

    /// Root motion from `from` to `to` (clip seconds). Each piece of the clip's own motion is
    /// taken relative to the clip's root rotation where the piece starts, turned by `facing`
    /// (the object's current local rotation, advanced here by the clip's turns), and added to
    /// `deltaPosition` (parent space); `deltaRotation` is multiplied on the right by the turns.
    void AccumulateRootMotion(double from, double to, glm::quat& facing, glm::vec3& deltaPosition,
                              glm::quat& deltaRotation) const;

  private:
    // Where a group of curves writes: one object, with the components its curves need.
    struct Target {
        Ref<GameObject> object;
        Ref<MeshRenderer> mesh;
        Ref<SkinnedMeshRenderer> skinned;
        Ref<Graphic> graphic;
        Ref<CanvasGroup> group;
        Ref<RectTransform> rect;
        glm::vec3 position{0.0f};
        glm::vec3 euler{0.0f};  // kept between samples: decomposing a rotation is not stable
        glm::vec3 scale{1.0f};
        uint8_t groups = 0;  // which of kPosition / kEuler / kScale its curves drive
    };
    struct Bound {
        const ClipCurve* curve;
        uint16_t target;
    };
    struct RootPose {
        glm::vec3 position;
        glm::quat rotation;
    };

    uint16_t TargetFor(GameObject& object);
    double Wrap(double time) const;
    RootPose SampleRoot(float t) const;
    bool ReportOnce(const void* what, uint32_t index);
    void CallEvent(const AnimationEvent& event, uint32_t index);

    const AnimationClip* clip_ = nullptr;
    Ref<GameObject> root_;
    bool loop_ = false;
    bool rootMotion_ = false;
    uint32_t serial_ = 0;
    std::vector<Target> targets_;
    std::vector<Bound> bound_;
    // Root-motion curves by axis (x, y, z); null where the clip leaves an axis alone.
    const AnimationCurve* rootPosition_[3] = {};
    const AnimationCurve* rootEuler_[3] = {};
    // (clip or curve list, index) pairs already logged, so a broken binding speaks once.
    std::vector<std::pair<const void*, uint32_t>> reported_;
};

/// Checks a clip against the object it will animate: every curve's path and needed component,
/// every event's operation and argument. Appends one line per problem to `problems`; `label`
/// names the clip in them ("clip of state 'Run'").
void CheckClipBindings(const AnimationClip& clip, const GameObject& object, std::string_view label,
                       std::vector<std::string>& problems);

}  // namespace em
