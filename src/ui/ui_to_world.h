#pragma once
// Screen to world: the world point in front of the camera under a UI element, so that 3D
// objects (mined gems, coins) can fly into a screen label, and a development marker showing
// where an element lies in the world.
//
//   {"type": "UIToWorld"}          on the money counter's element
//   glm::vec3 p = UIToWorld::Instance()->GetPos();

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace em {

class Camera;
template <class T>
class TypeBuilder;

/// The screen point of an object: the pivot of its UI rectangle when it sits under a canvas,
/// else its world position's x, y (an overlay canvas's world is the screen, in pixels).
glm::vec2 ScreenPointOf(const GameObject& object);

class UIToWorld : public Component {
  public:
    static void Reflect(TypeBuilder<UIToWorld>& t);

    /// The component that started last and is still alive; nullptr before any first frame.
    static UIToWorld* Instance() { return instance_.Get(); }

    /// World point 10 units from the camera on the line of sight through this element: the
    /// camera's position plus the ray's unit direction times 10. Without a camera: logs an error
    /// and returns this object's world position.
    glm::vec3 GetPos() const;

    void OnFirstFrame() override;

    /// Distance of the point from the camera, world units.
    static constexpr float kDistance = 10.0f;

  private:
    Ref<Camera> cam;
    static inline Ref<UIToWorld> instance_;
};

/// Development aid: every frame, the world point under its own rectangle at depth 0 of the main
/// camera (kept for a debugger or a test).
class UiToWorldTest : public Component {
  public:
    static void Reflect(TypeBuilder<UiToWorldTest>& t);
    void OnFrame() override;
    /// The point the last frame found.
    glm::vec3 WorldPos() const { return worldPos; }

  private:
    glm::vec3 worldPos{0.0f};
};

}  // namespace em
