#pragma once
// The GLSL 3.30 programs of the GL backend and their uniform locations. Handles are plain
// integers so this header stays free of GL headers. Needs a current GL context.

#include <string>

namespace em {

/// Vertex attribute slots shared by the mesh program and the mesh vertex arrays.
namespace mesh_attribute {
/// Vertex position, mesh space.
inline constexpr int kPosition = 0;
/// Vertex normal, mesh space.
inline constexpr int kNormal = 1;
/// First blend-shape delta; one slot per shape, kMaxBlendShapes of them.
inline constexpr int kFirstDelta = 2;
/// Instance model matrix; a mat4 takes four slots, 6..9.
inline constexpr int kModel = 6;
/// Instance base colour.
inline constexpr int kColor = 10;
/// Instance emission.
inline constexpr int kEmission = 11;
/// Instance blend-shape weights.
inline constexpr int kWeights = 12;
/// Vertex colour, four normalised bytes; multiplies the instance base colour.
inline constexpr int kVertexColor = 13;
}  // namespace mesh_attribute

/// Vertex attribute slots of the quad program (QuadVertex layout).
namespace quad_attribute {
/// Corner position: world space or UI pixels.
inline constexpr int kPosition = 0;
/// Texture coordinates.
inline constexpr int kUv = 1;
/// Colour, four normalised bytes.
inline constexpr int kColor = 2;
}  // namespace quad_attribute

/// Lit, instanced meshes: sun with filtered shadows, hemisphere ambient, rim, emission; lit in
/// linear space, tone mapped, written as sRGB, then fogged.
struct MeshProgram {
    /// GL program name; 0 until created.
    unsigned int id = 0;
    /// Uniform locations, -1 until created (GL ignores -1).
    int viewProjection = -1;
    int lightDirection = -1;
    int lightColor = -1;
    int ambient = -1;
    int ambientGround = -1;
    int lightViewProjection = -1;
    int shadowNormalOffset = -1;
    int shadowMap = -1;
    int shadow = -1;
    int finish = -1;
    int cameraPosition = -1;
    int fog = -1;
    int fogColor = -1;
};

/// Unlit textured quads (3D flat items and the UI), with optional fog.
struct QuadProgram {
    /// GL program name; 0 until created.
    unsigned int id = 0;
    /// Uniform locations, -1 until created (GL ignores -1).
    int viewProjection = -1;
    int texture = -1;
    int sceneDepth = -1;
    int soft = -1;
    int cameraPosition = -1;
    int fog = -1;
    int fogColor = -1;
};

/// Depth-only meshes seen from the sun, for the shadow map (the mesh program's vertex stage).
struct ShadowProgram {
    unsigned int id = 0;
    int viewProjection = -1;
};

/// The gradient sky behind the scene, one full-screen triangle.
struct SkyProgram {
    unsigned int id = 0;
    int inverseViewProjection = -1;
    int zenith = -1;
    int horizon = -1;
    int ground = -1;
};

/// The post-process anti-aliasing filter: one full-screen triangle reading the 3D picture.
struct FxaaProgram {
    unsigned int id = 0;
    int color = -1;
    int texel = -1;
};

/// Compiles and links the anti-aliasing filter; false with the driver's log in error.
bool CreateFxaaProgram(FxaaProgram& program, std::string* error);
/// Compiles and links the shadow program; false with the driver's log in error.
bool CreateShadowProgram(ShadowProgram& program, std::string* error);
/// Compiles and links the sky program; false with the driver's log in error.
bool CreateSkyProgram(SkyProgram& program, std::string* error);
/// Compiles and links the mesh program; false with the driver's log in error.
bool CreateMeshProgram(MeshProgram& program, std::string* error);
/// Compiles and links the quad program; false with the driver's log in error.
bool CreateQuadProgram(QuadProgram& program, std::string* error);
/// Deletes a program created above (0 is ignored).
void DestroyProgram(unsigned int id);

}  // namespace em
