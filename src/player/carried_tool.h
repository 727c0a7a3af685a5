#pragma once
// What the player asks of the tool on a timeline object's root when it clones, shows and
// raises it. The track's ToolInstance is the tool: it swings at the mining gates and down the
// shaft; the player only hands it the character's animator and pops and raises it.

namespace em {

class Animator;
class GameObject;

class CarriedTool {
  public:
    virtual ~CarriedTool() = default;

    /// The character's animator, for a tool whose template names none of its own (a template
    /// cannot name the scene's character); a tool that has one keeps it.
    virtual void UseCarrierAnimator(Animator* animator) = 0;
    /// The tool's own object, popped when it appears; nullptr when there is none.
    virtual GameObject* Tool() const = 0;
    /// The raised pose after an evolution (true), which falls back to the held pose by itself,
    /// or the held pose (false).
    virtual void Upgrade(bool start) = 0;
    /// The held pose at once: a tool shown outside the race (a new level) holds, whatever pose
    /// it was hidden in.
    virtual void Hold() = 0;
};

}  // namespace em
