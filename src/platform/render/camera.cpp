/*
 * Registers cameras and scene lighting while they are enabled, converts between world and screen
 * points, and moves a virtual camera after its target. The conversions share ViewMatrix and
 * ProjectionMatrix, so both directions agree on handedness, depth range and pixel size.
 * VirtualCamera changes only its own object's transform: OnLateFrame and Snap both go through
 * Place, which sets the position first and then turns towards the look target from there.
 */
#include "platform/render/camera.h"

#include "platform/content/reflection.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/render/render_registry.h"

namespace em {

void Camera::OnEnable() {
    RenderRegistry::Add(Renderables().cameras, this);
}
void Camera::OnDisable() {
    RenderRegistry::Remove(Renderables().cameras, this);
}

Camera* Camera::Main() {
    const auto& cams = Renderables().cameras;
    for (Camera* c : cams)
        if (c->GetGameObject().CompareTag("MainCamera")) return c;
    return cams.empty() ? nullptr : cams.front();
}

int Camera::PixelWidth() const {
    // At least 1, so that a zero-sized screen cannot cause a division by zero in the aspect ratio
    // or the screen conversions.
    return std::max(1, Input::ScreenSize().x);
}
int Camera::PixelHeight() const {
    return std::max(1, Input::ScreenSize().y);
}

glm::mat4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    const glm::vec3 eye = t.Position();
    // The left-handed form matches a camera looking along +Z, so view-space z is positive in front
    // of it.
    return glm::lookAtLH(eye, eye + t.Forward(), t.Up());
}

glm::mat4 Camera::ProjectionMatrix() const {
    const float aspect = static_cast<float>(PixelWidth()) / static_cast<float>(PixelHeight());
    // The NO variant maps depth to -1..1; ScreenPointToRay relies on this when it picks its near
    // and far points.
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    const glm::vec4 view = ViewMatrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = ProjectionMatrix() * view;
    // For this projection clip.w equals the view depth, so it is near zero for points level with
    // the eye, where no screen position exists. Points behind the camera pass on with a negative z
    // and mirrored x and y, so callers should look at z first.
    if (std::abs(clip.w) < 1e-8f) return {0.0f, 0.0f, view.z};
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(PixelWidth()),
            (ndc.y * 0.5f + 0.5f) * static_cast<float>(PixelHeight()), view.z};
}

Ray Camera::ScreenPointToRay(const glm::vec2& screen) const {
    // Through the screen point on the near and far planes, back to world space.
    const glm::mat4 inv = glm::inverse(ProjectionMatrix() * ViewMatrix());
    // Maps pixels to -1..1: x = 270 on a 1080 pixel wide screen gives 0.25 * 2 - 1 = -0.5.
    const glm::vec2 ndc = {screen.x / static_cast<float>(PixelWidth()) * 2.0f - 1.0f,
                           screen.y / static_cast<float>(PixelHeight()) * 2.0f - 1.0f};
    glm::vec4 n = inv * glm::vec4(ndc, -1.0f, 1.0f);
    glm::vec4 f = inv * glm::vec4(ndc, 1.0f, 1.0f);
    // The inverse projection leaves a w other than 1; dividing by it gives the actual world point.
    n /= n.w;
    f /= f.w;
    // The ray starts on the near plane, not at the eye.
    return {glm::vec3(n), glm::normalize(glm::vec3(f - n))};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    // Depth is measured along the view axis, as WorldToScreenPoint reports it.
    const Ray r = ScreenPointToRay({screen.x, screen.y});
    const glm::vec3 eye = GetTransform().Position();
    // Cosine of the angle between the ray and the view axis. Dividing the depth by it gives the
    // distance along the ray: depth 8 at cosine 0.8 is 10 units from the eye.
    const float along = glm::dot(r.direction, GetTransform().Forward());
    if (along <= 1e-6f) return eye;
    return eye + r.direction * (screen.z / along);
}

// ---------------------------------------------------------------------------------------------
// Virtual camera
// ---------------------------------------------------------------------------------------------

namespace {
// Fraction of the remaining way covered this frame for a damping time (frame-rate independent:
// after `damping` seconds about 95% of the way is covered).
float DampFactor(float damping, float dt) {
    if (damping <= 0.0f) return 1.0f;
    // A frame of 0.015 s with damping 0.15 covers 1 - exp(-0.3), about 26% of the way.
    return 1.0f - std::exp(-3.0f * dt / damping);
}
}  // namespace

void VirtualCamera::Place(float dt) {
    Transform* target = follow.Get();
    if (!target) return;
    Transform& t = GetTransform();
    const glm::quat orbit = glm::angleAxis(glm::radians(orbitAngle), glm::vec3(0, 1, 0));
    // Only the target's heading matters: the camera does not roll or pitch with it.
    glm::vec3 fwd = target->Forward();
    fwd.y = 0.0f;
    // A target facing straight up or down has no heading left after flattening, so +Z stands in.
    if (glm::dot(fwd, fwd) < 1e-8f) fwd = {0, 0, 1};
    const glm::quat heading = glm::quatLookAtLH(glm::normalize(fwd), glm::vec3(0, 1, 0));
    // The orbit turns the offset before the heading does, both about the vertical axis, so the
    // height is kept. For a target facing +Z, offset (0, 4, -7) with orbitAngle 90 becomes (-7, 4,
    // 0).
    const glm::vec3 wanted = target->Position() + heading * (orbit * followOffset);
    t.SetPosition(glm::mix(t.Position(), wanted, DampFactor(positionDamping, dt)));
    const Transform* look = lookAt.Get() ? lookAt.Get() : target;
    // Measured from the damped position just set, not from the wanted one, so the aim fits where
    // the camera really is.
    const glm::vec3 d = look->Position() - t.Position();
    // With the camera on the look point there is no direction to normalize; the rotation stays as
    // it was.
    if (glm::dot(d, d) < 1e-8f) return;
    const glm::quat wantedRot = glm::quatLookAtLH(glm::normalize(d), glm::vec3(0, 1, 0));
    t.SetRotation(glm::slerp(t.Rotation(), wantedRot, DampFactor(rotationDamping, dt)));
}

void VirtualCamera::OnLateFrame() {
    Place(Time::DeltaTime());
}

void VirtualCamera::Snap() {
    const float p = positionDamping, r = rotationDamping;
    // Zero damping makes DampFactor return 1 even for a zero time step. With the usual values
    // Place(0) would not move at all, so they are set aside and restored afterwards.
    positionDamping = rotationDamping = 0.0f;
    Place(0.0f);
    positionDamping = p;
    rotationDamping = r;
}

void SceneLighting::OnEnable() {
    RenderRegistry::Add(Renderables().lightings, this);
}
void SceneLighting::OnDisable() {
    RenderRegistry::Remove(Renderables().lightings, this);
}

void Camera::Reflect(TypeBuilder<Camera>& t) {
    t.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClip", &Camera::nearClip)
        .Field("farClip", &Camera::farClip)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("depthTextureMode", &Camera::depthTextureMode);
}

void VirtualCamera::Reflect(TypeBuilder<VirtualCamera>& t) {
    t.Field("follow", &VirtualCamera::follow)
        .Field("lookAt", &VirtualCamera::lookAt)
        .Field("followOffset", &VirtualCamera::followOffset)
        .Field("positionDamping", &VirtualCamera::positionDamping)
        .Field("rotationDamping", &VirtualCamera::rotationDamping)
        .Field("orbitAngle", &VirtualCamera::orbitAngle);
}

void SceneLighting::Reflect(TypeBuilder<SceneLighting>& t) {
    // Fields are bound one by one; a new one needs its own line here.
    t.Field("sunColor", &SceneLighting::sunColor)
        .Field("sunIntensity", &SceneLighting::sunIntensity)
        .Field("ambient", &SceneLighting::ambient)
        .Field("fog", &SceneLighting::fog)
        .Field("fogColor", &SceneLighting::fogColor)
        .Field("fogStart", &SceneLighting::fogStart)
        .Field("fogEnd", &SceneLighting::fogEnd)
        .Field("ambientGround", &SceneLighting::ambientGround)
        .Field("sky", &SceneLighting::sky)
        .Field("skyZenith", &SceneLighting::skyZenith)
        .Field("skyHorizon", &SceneLighting::skyHorizon)
        .Field("skyGround", &SceneLighting::skyGround)
        .Field("shadows", &SceneLighting::shadows)
        .Field("shadowDistance", &SceneLighting::shadowDistance)
        .Field("shadowStrength", &SceneLighting::shadowStrength)
        .Field("shadowSoftness", &SceneLighting::shadowSoftness)
        .Field("rim", &SceneLighting::rim)
        .Field("exposure", &SceneLighting::exposure)
        .Field("toneMapping", &SceneLighting::toneMapping)
        .Field("antiAliasing", &SceneLighting::antiAliasing);
}

}  // namespace em
