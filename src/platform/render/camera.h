#pragma once
// Cameras. A Camera component looks along its object's forward (+Z) with a perspective view;
// the main camera is the first running one tagged "MainCamera", else the first running one.
//
// Screen points are pixels with the origin at the bottom-left, +y up (as pointer input gives
// them); the screen is the window's drawable (Input::ScreenSize()).

#include <cstdint>

#include <glm/glm.hpp>

#include "platform/core/color.h"
#include "platform/core/component.h"

namespace em {

template <class T>
class TypeBuilder;

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit
    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

/// What a camera keeps of its 3D pass besides the picture.
enum class DepthTextureMode : uint8_t {
    None,
    /// The depth as a texture: particles fade softly where they meet surfaces.
    Depth,
};

class Camera : public Component {
  public:
    static void Reflect(TypeBuilder<Camera>& t);
    /// Vertical field of view, degrees.
    float fieldOfView = 60.0f;
    float nearClip = 0.3f;
    float farClip = 500.0f;
    Color backgroundColor{0.52f, 0.74f, 0.93f, 1.0f};
    /// Depth switches the depth texture on (costs a depth copy per frame).
    DepthTextureMode depthTextureMode = DepthTextureMode::None;

    void OnEnable() override;
    void OnDisable() override;

    /// The main camera, or nullptr when none runs.
    static Camera* Main();

    int PixelWidth() const;
    int PixelHeight() const;
    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix() const;
    /// Screen point (pixels, bottom-left origin) and z = depth in front of the camera.
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    /// World point at `screen.z` units in front of the camera under screen point (x, y).
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    /// Ray from the camera through a screen point.
    Ray ScreenPointToRay(const glm::vec2& screen) const;
};

/// Follows and looks at a target with damping, from an offset orbiting the target's up axis
/// by `orbitAngle` degrees (the horizontal axis of an orbital follow stage).
class VirtualCamera : public Component {
  public:
    static void Reflect(TypeBuilder<VirtualCamera>& t);
    Ref<Transform> follow;
    Ref<Transform> lookAt;
    /// Offset from the follow target in its own frame (behind and above it).
    glm::vec3 followOffset{0.0f, 4.0f, -7.0f};
    /// Seconds to cover most of the way to the wanted place (0 = at once).
    float positionDamping = 0.15f;
    float rotationDamping = 0.1f;
    /// Horizontal orbit around the target, degrees.
    float orbitAngle = 0.0f;

    void OnLateFrame() override;
    /// Jumps to the wanted place and rotation now.
    void Snap();

  private:
    void Place(float dt);
};

/// Sun, ambient light, sky, fog and the picture's switches for the scene (the first running
/// one is used). Light colours are linear intensities; sky and fog colours are as seen.
class SceneLighting : public Component {
  public:
    static void Reflect(TypeBuilder<SceneLighting>& t);
    /// The sun shines along this object's forward axis.
    Color sunColor{1.0f, 0.96f, 0.9f, 1.0f};
    float sunIntensity = 1.0f;
    /// Hemisphere ambient: from the sky onto surfaces facing up...
    Color ambient{0.42f, 0.45f, 0.52f, 1.0f};
    /// ...and from the ground onto surfaces facing down.
    Color ambientGround{0.26f, 0.25f, 0.24f, 1.0f};
    bool fog = true;
    /// Colour far things fade to; with the sky on, its horizon colour is used instead, so the
    /// track blends into the sky.
    Color fogColor{0.52f, 0.74f, 0.93f, 1.0f};
    float fogStart = 40.0f;
    float fogEnd = 160.0f;
    /// A gradient sky behind the scene instead of the camera's background colour.
    bool sky = true;
    Color skyZenith{0.33f, 0.62f, 0.95f, 1.0f};
    Color skyHorizon{0.80f, 0.91f, 0.98f, 1.0f};
    Color skyGround{0.60f, 0.66f, 0.70f, 1.0f};
    /// The sun casts soft shadows from opaque meshes.
    bool shadows = true;
    /// Metres from the camera that shadows reach.
    float shadowDistance = 40.0f;
    /// 0: no visible shadow, 1: no sunlight in shadow.
    float shadowStrength = 0.8f;
    /// Filter radius of the shadow edges, in shadow-map texels.
    float shadowSoftness = 1.5f;
    /// Strength of the bright rim on silhouettes.
    float rim = 0.25f;
    /// Multiplies all light before tone mapping.
    float exposure = 1.0f;
    bool toneMapping = true;
    /// Multisample anti-aliasing of the 3D pass (where the window offers it).
    bool antiAliasing = true;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace em
