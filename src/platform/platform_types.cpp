#include "platform/platform_types.h"

#include "platform/anim/animation_codecs.h"
#include "platform/anim/animation_types.h"
#include "platform/audio/audio_types.h"
#include "platform/content/content.h"
#include "platform/particles/particle_content.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/pool/pool_component.h"
#include "platform/render/camera.h"
#include "platform/render/render_assets.h"
#include "platform/render/renderers.h"
#include "platform/render/track_ribbon.h"
#include "platform/spline/path_follower.h"
#include "platform/ui/ui_types.h"

namespace em {

template <>
struct Codec<Material> : StructCodec<Material> {};

void RegisterPlatformTypes() {
    RegisterSplineTypes();
    RegisterAnimationTypes();
    RegisterParticleTypes();
    RegisterUiTypes();
    RegisterAudioTypes();
    RegisterEnum<Primitive>("Primitive", {{"Box", Primitive::Box},
                                          {"Sphere", Primitive::Sphere},
                                          {"Cylinder", Primitive::Cylinder},
                                          {"Capsule", Primitive::Capsule},
                                          {"Cone", Primitive::Cone},
                                          {"Octahedron", Primitive::Octahedron},
                                          {"Plane", Primitive::Plane},
                                          {"Quad", Primitive::Quad}});

    // Physics ----------------------------------------------------------------------------
    RegisterComponent<Collider>("Collider", [](TypeBuilder<Collider>& t) {
        t.Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center);
    });
    RegisterComponent<BoxCollider>("BoxCollider", [](TypeBuilder<BoxCollider>& t) {
        t.Base<Collider>().Field("size", &BoxCollider::size);
    });
    RegisterComponent<SphereCollider>("SphereCollider", [](TypeBuilder<SphereCollider>& t) {
        t.Base<Collider>().Field("radius", &SphereCollider::radius);
    });
    RegisterComponent<CapsuleCollider>("CapsuleCollider", [](TypeBuilder<CapsuleCollider>& t) {
        t.Base<Collider>()
            .Field("radius", &CapsuleCollider::radius)
            .Field("height", &CapsuleCollider::height)
            .Field("direction", &CapsuleCollider::direction);
    });
    RegisterComponent<Rigidbody>("Rigidbody", [](TypeBuilder<Rigidbody>& t) {
        t.Field("mass", &Rigidbody::mass)
            .Field("isKinematic", &Rigidbody::isKinematic)
            .Field("useGravity", &Rigidbody::useGravity)
            .Field("detectCollisions", &Rigidbody::detectCollisions)
            .Field("drag", &Rigidbody::drag)
            .Field("angularDrag", &Rigidbody::angularDrag)
            .Operation("SetKinematic", &Rigidbody::SetKinematic);
    });

    // Pools ------------------------------------------------------------------------------
    RegisterEnum<PoolWhenFull>("PoolWhenFull",
                               {{"Grow", PoolWhenFull::Grow}, {"Refuse", PoolWhenFull::Refuse}});
    RegisterComponent<ObjectPoolComponent>("ObjectPoolComponent");

    // Rendering --------------------------------------------------------------------------
    RegisterStruct<Material>("Material", [](TypeBuilder<Material>& t) {
        t.Field("name", &Material::name)
            .Field("baseColor", &Material::baseColor)
            .Field("emission", &Material::emission)
            .Field("transparent", &Material::transparent)
            .Field("additive", &Material::additive);
    });
    RegisterEnum<DepthTextureMode>(
        "DepthTextureMode", {{"None", DepthTextureMode::None}, {"Depth", DepthTextureMode::Depth}});
    RegisterEnum<MeshGenerator>("MeshGenerator", {{"Box", MeshGenerator::Box},
                                                  {"RoundedBox", MeshGenerator::RoundedBox},
                                                  {"Cylinder", MeshGenerator::Cylinder},
                                                  {"Cone", MeshGenerator::Cone},
                                                  {"Sphere", MeshGenerator::Sphere},
                                                  {"Capsule", MeshGenerator::Capsule},
                                                  {"Torus", MeshGenerator::Torus},
                                                  {"Wedge", MeshGenerator::Wedge},
                                                  {"Extrude", MeshGenerator::Extrude},
                                                  {"Lathe", MeshGenerator::Lathe},
                                                  {"Rock", MeshGenerator::Rock},
                                                  {"Gem", MeshGenerator::Gem},
                                                  {"Compound", MeshGenerator::Compound}});
    RegisterStruct<GradientKey>("GradientKey");
    RegisterStruct<Gradient>("Gradient");
    RegisterStruct<MeshShape>("MeshShape");
    RegisterStruct<MeshPart>("MeshPart");
    RegisterAsset<MeshAsset>("MeshAsset");
    RegisterAsset<MaterialAsset>("MaterialAsset");
    RegisterComponent<MeshRenderer>("MeshRenderer", [](TypeBuilder<MeshRenderer>& t) {
        t.Field("meshAsset", &MeshRenderer::meshAsset)
            .Field("primitive", &MeshRenderer::primitive)
            .Field("materials", &MeshRenderer::materials)
            .Field("sharedMaterials", &MeshRenderer::sharedMaterials)
            .Field("visible", &MeshRenderer::visible)
            .Field("castShadows", &MeshRenderer::castShadows);
    });
    RegisterComponent<SkinnedMeshRenderer>(
        "SkinnedMeshRenderer", [](TypeBuilder<SkinnedMeshRenderer>& t) { t.Base<MeshRenderer>(); });
    RegisterComponent<SpriteRenderer>("SpriteRenderer", [](TypeBuilder<SpriteRenderer>& t) {
        t.Field("color", &SpriteRenderer::color)
            .Field("size", &SpriteRenderer::size)
            .Field("faceCamera", &SpriteRenderer::faceCamera)
            .Field("sprite", &SpriteRenderer::sprite);
    });
    RegisterComponent<LineRenderer>("LineRenderer", [](TypeBuilder<LineRenderer>& t) {
        t.Field("points", &LineRenderer::points)
            .Field("useWorldSpace", &LineRenderer::useWorldSpace)
            .Field("width", &LineRenderer::width)
            .Field("startColor", &LineRenderer::startColor)
            .Field("endColor", &LineRenderer::endColor)
            .Field("colorGradient", &LineRenderer::colorGradient)
            .Field("widthCurve", &LineRenderer::widthCurve);
    });
    RegisterComponent<LineTrail>("LineTrail", [](TypeBuilder<LineTrail>& t) {
        t.Field("maxPoints", &LineTrail::maxPoints)
            .Field("minDistance", &LineTrail::minDistance)
            .Field("emitting", &LineTrail::emitting)
            .Operation("Clear", &LineTrail::Clear);
    });
    RegisterComponent<TextLabel>("TextLabel", [](TypeBuilder<TextLabel>& t) {
        t.Field("text", &TextLabel::text)
            .Field("size", &TextLabel::size)
            .Field("color", &TextLabel::color)
            .Field("align", &TextLabel::align)
            .Field("font", &TextLabel::font)
            .Operation("SetText", &TextLabel::SetText);
    });
    RegisterComponent<TrackRibbon>("TrackRibbon", [](TypeBuilder<TrackRibbon>& t) {
        t.Field("track", &TrackRibbon::track)
            .Field("width", &TrackRibbon::width)
            .Field("step", &TrackRibbon::step)
            .Field("lift", &TrackRibbon::lift)
            .Field("color", &TrackRibbon::color)
            .Operation("Build", &TrackRibbon::Build);
    });
    RegisterComponent<Camera>("Camera", [](TypeBuilder<Camera>& t) {
        t.Field("fieldOfView", &Camera::fieldOfView)
            .Field("nearClip", &Camera::nearClip)
            .Field("farClip", &Camera::farClip)
            .Field("backgroundColor", &Camera::backgroundColor)
            .Field("depthTextureMode", &Camera::depthTextureMode);
    });
    RegisterComponent<VirtualCamera>("VirtualCamera", [](TypeBuilder<VirtualCamera>& t) {
        t.Field("follow", &VirtualCamera::follow)
            .Field("lookAt", &VirtualCamera::lookAt)
            .Field("followOffset", &VirtualCamera::followOffset)
            .Field("positionDamping", &VirtualCamera::positionDamping)
            .Field("rotationDamping", &VirtualCamera::rotationDamping)
            .Field("orbitAngle", &VirtualCamera::orbitAngle);
    });
    RegisterComponent<SceneLighting>("SceneLighting", [](TypeBuilder<SceneLighting>& t) {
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
    });
}

}  // namespace em
