/*
 * Registers the platform's enums, structs, assets and components under text names, all from one
 * function. It first runs the registration functions of five subsystems, then registers physics,
 * pool and rendering types one by one. Each direct call ties a C++ type, given as the template
 * argument, to a string, and enums also bring a list of named values.
 */
#include "platform/platform_types.h"

#include "platform/anim/animation_codecs.h"
#include "platform/anim/animation_types.h"
#include "platform/audio/audio_types.h"
#include "platform/content/content.h"
#include "platform/particles/particle_content.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/pool/pool_component.h"
#include "platform/render/camera.h"
#include "platform/render/render_assets.h"
#include "platform/render/renderers.h"
#include "platform/render/track_ribbon.h"
#include "platform/spline/path_follower.h"
#include "platform/ui/ui_types.h"

namespace em {

// Keeps no flag of its own, so a second call runs every registration again. The strings are
// separate from the C++ identifiers: renaming a class leaves its registered name as it was until
// the string is edited too.
void RegisterPlatformTypes() {
    RegisterSplineTypes();
    RegisterAnimationTypes();
    RegisterParticleTypes();
    RegisterUiTypes();
    RegisterAudioTypes();
    // The value list is written by hand and the compiler does not compare it with the enum, so a
    // new Primitive value needs its own pair here, such as "Box" with Primitive::Box.
    RegisterEnum<Primitive>("Primitive", {{"Box", Primitive::Box},
                                          {"Sphere", Primitive::Sphere},
                                          {"Cylinder", Primitive::Cylinder},
                                          {"Capsule", Primitive::Capsule},
                                          {"Cone", Primitive::Cone},
                                          {"Octahedron", Primitive::Octahedron},
                                          {"Plane", Primitive::Plane},
                                          {"Quad", Primitive::Quad}});

    // Physics ----------------------------------------------------------------------------
    RegisterComponent<Collider>("Collider");
    // Rigidbody::FindCollider asks for Collider, the type registered just above, and not for one
    // of these particular shapes.
    RegisterComponent<BoxCollider>("BoxCollider");
    RegisterComponent<SphereCollider>("SphereCollider");
    RegisterComponent<CapsuleCollider>("CapsuleCollider");
    // The fields and the SetKinematic operation are listed in Rigidbody::Reflect, so a new setting
    // is described there and this line stays the same.
    RegisterComponent<Rigidbody>("Rigidbody");
    RegisterComponent<Joint>("Joint");
    RegisterComponent<FixedJoint>("FixedJoint");
    RegisterComponent<HingeJoint>("HingeJoint");
    RegisterComponent<ConeTwistJoint>("ConeTwistJoint");

    // Pools ------------------------------------------------------------------------------
    RegisterEnum<PoolWhenFull>("PoolWhenFull",
                               {{"Grow", PoolWhenFull::Grow}, {"Refuse", PoolWhenFull::Refuse}});
    RegisterComponent<ObjectPoolComponent>("ObjectPoolComponent");

    // Rendering --------------------------------------------------------------------------
    RegisterStruct<Material>("Material");
    RegisterEnum<DepthTextureMode>(
        "DepthTextureMode", {{"None", DepthTextureMode::None}, {"Depth", DepthTextureMode::Depth}});
    // Several names, such as Box and Sphere, also occur in Primitive. They are values of two
    // different enums, so adding a shape to one list does not add it to the other.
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
    // Separate from the Material struct registered earlier: the two have their own C++ types and
    // names, one registered as an asset and the other as a struct.
    RegisterAsset<MaterialAsset>("MaterialAsset");
    RegisterComponent<MeshRenderer>("MeshRenderer");
    RegisterComponent<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    RegisterComponent<SpriteRenderer>("SpriteRenderer");
    RegisterComponent<LineRenderer>("LineRenderer");
    RegisterComponent<LineTrail>("LineTrail");
    RegisterComponent<TextLabel>("TextLabel");
    RegisterComponent<TrackRibbon>("TrackRibbon");
    RegisterComponent<Camera>("Camera");
    RegisterComponent<VirtualCamera>("VirtualCamera");
    RegisterComponent<SceneLighting>("SceneLighting");
}

}  // namespace em
