#pragma once
// The facilities sandbox: a runner on a spline track steered by dragging, three gates that
// flash and log when it passes, a coin dropped with an impulse, and the end of the path.

#include <glm/glm.hpp>
#include <string>

#include "platform/core/color.h"
#include "platform/core/component.h"

#include "platform/content/callback_list.h"

namespace em {
class PathFollower;
class MeshRenderer;
class Text;
class CanvasGroup;
}  // namespace em

namespace em::sandbox {

/// Turns horizontal drags into the follower's lateral offset, within ±limit.
class SandboxRunner : public Component {
  public:
    Ref<PathFollower> follower;
    /// Track units per pixel of drag.
    float sensitivity = 0.01f;
    float limit = 2.0f;
    void OnFrame() override;

  private:
    float lastX_ = 0.0f;
};

/// A trigger box that logs enters and exits and flashes its colour when something enters.
class SandboxGate : public Component {
  public:
    Color flashColor{1.0f, 0.85f, 0.2f, 1.0f};
    float flashSeconds = 0.25f;
    /// Called with the gate's name when something enters.
    CallbackList<std::string> onEntered;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
};

/// Pushed once at its first frame; says when it first lands.
class SandboxCoin : public Component {
  public:
    glm::vec3 impulse{0.0f, 4.0f, 2.0f};
    void OnFirstFrame() override;
    void OnCollisionEnter(const Collision& c) override;

  private:
    bool landed_ = false;
};

/// The screen-space HUD: counts the gates passed in a label, and fades its hint panel out.
class SandboxHud : public Component {
  public:
    Ref<Text> status;
    Ref<CanvasGroup> hint;
    float hintSeconds = 2.0f;
    float fadeSeconds = 0.8f;
    void OnFirstFrame() override;
    void GatePassed(std::string gate);

  private:
    int passed_ = 0;
    int gates_ = 0;
};

/// A target for callbacks wired in content: writes what it is told to the log and the trace.
class SandboxEvents : public Component {
  public:
    void Note(std::string text);
};

void RegisterFacilitiesTypes();

}  // namespace em::sandbox
