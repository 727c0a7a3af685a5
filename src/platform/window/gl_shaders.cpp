/*
 * Builds the GL backend's shader programs from GLSL text held in string constants. Each Create
 * function hands a vertex and a fragment source to Link, which compiles both through Compile and
 * returns a program name, or 0 with the driver's log in error. The Create function stores that
 * name in the caller's struct and, on success, looks up uniform locations by name. Those names
 * must match the GLSL text exactly: a name the linked program does not use gives -1, and later
 * writes to it are silently ignored.
 */
#include "platform/window/gl_shaders.h"

#include "platform/window/gl_api.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

namespace em {
namespace {

// uFog: x = start, y = end (metres from the eye), z = 1 when fog is on.
constexpr const char* kFogFunction = R"(
uniform vec3 uCameraPosition;
uniform vec3 uFog;
uniform vec3 uFogColor;
vec3 ApplyFog(vec3 color, vec3 worldPosition) {
    if (uFog.z == 0.0) return color;
    float amount = clamp((distance(worldPosition, uCameraPosition) - uFog.x) /
                         max(uFog.y - uFog.x, 1e-4), 0.0, 1.0);
    return mix(color, uFogColor, amount);
}
)";

// The location numbers repeat mesh_attribute in the header, so both change together. The
// handedness step matters for mirrored instances: with scale (-1, 1, 1) the cofactor diagonal is
// (1, -1, -1) and the dot product is -1, so the sign flips it to (-1, 1, 1) and a normal along +x
// ends up along -x, still outward. vNormal is left unnormalised, and the fragment stage normalises
// it after interpolation. The normal offset shifts only the shadow lookup, not the drawn position.
constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aDelta0;
layout(location = 3) in vec3 aDelta1;
layout(location = 4) in vec3 aDelta2;
layout(location = 5) in vec3 aDelta3;
layout(location = 6) in mat4 iModel;
layout(location = 10) in vec4 iColor;
layout(location = 11) in vec4 iEmission;
layout(location = 12) in vec4 iWeights;
layout(location = 13) in vec4 aColor;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform float uShadowNormalOffset;  // metres along the normal, against shadow acne
out vec3 vWorldPosition;
out vec3 vNormal;
out vec4 vColor;
out vec3 vEmission;
out vec4 vLightSpace;
void main() {
    // Slots of missing blend shapes are disabled and read as zero.
    vec3 p = aPosition + iWeights.x * aDelta0 + iWeights.y * aDelta1 +
             iWeights.z * aDelta2 + iWeights.w * aDelta3;
    vec4 world = iModel * vec4(p, 1.0);
    // The cofactor matrix is det * inverse-transpose: it carries normals correctly through
    // non-uniform scale for the price of three cross products. Normalising removes det's
    // size; its sign is put back so mirrored instances keep outward normals.
    mat3 m = mat3(iModel);
    mat3 cofactor = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    float handedness = dot(m[0], cofactor[0]) < 0.0 ? -1.0 : 1.0;
    vNormal = cofactor * aNormal * handedness;
    vWorldPosition = world.xyz;
    vLightSpace = uLightViewProjection * vec4(world.xyz + normalize(vNormal) * uShadowNormalOffset, 1.0);
    vColor = iColor * aColor;
    vEmission = iEmission.rgb;
    gl_Position = uViewProjection * world;
}
)";

// Only direct sun is shadowed; ambient, rim and emission stay. Points outside the shadow map count
// as lit, so nothing darkens beyond its edge. With two of four taps lit and strength 0.6,
// visibility is mix(1, 0.5, 0.6) = 0.7. Light is summed in linear space, scaled by exposure, and
// brought back with sqrt, the inverse of the square used on input; a tone-mapped 1.0 becomes about
// 0.80 before the sqrt. Fog is mixed in after the sqrt, so uFogColor is a display value while the
// light colours are linear.
constexpr const char* kMeshFragment = R"(
in vec3 vWorldPosition;
in vec3 vNormal;
in vec4 vColor;
in vec3 vEmission;
in vec4 vLightSpace;
uniform vec3 uLightDirection;  // unit, the way the light travels
uniform vec3 uLightColor;      // colour times intensity, linear
uniform vec3 uAmbient;         // sky half of the hemisphere, linear
uniform vec3 uAmbientGround;   // ground half, linear
uniform sampler2DShadow uShadowMap;
uniform vec4 uShadow;   // x: on, y: filter radius in shadow-map uv, z: strength
uniform vec4 uFinish;   // x: rim, y: exposure, z: tone mapping on
out vec4 oColor;

// Four bilinear shadow-map comparisons around the point: 16 texels of percentage-closer
// filtering for four taps.
float SunVisibility() {
    vec3 p = vLightSpace.xyz / vLightSpace.w * 0.5 + 0.5;
    if (p.z >= 1.0 || p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0) return 1.0;
    float r = uShadow.y;
    float lit = texture(uShadowMap, vec3(p.xy + vec2(-r, -0.4 * r), p.z)) +
                texture(uShadowMap, vec3(p.xy + vec2(0.4 * r, -r), p.z)) +
                texture(uShadowMap, vec3(p.xy + vec2(r, 0.4 * r), p.z)) +
                texture(uShadowMap, vec3(p.xy + vec2(-0.4 * r, r), p.z));
    return mix(1.0, lit * 0.25, uShadow.z);
}

// A fitted filmic curve: keeps mid-tones, rolls bright light off instead of clipping it.
vec3 ToneMap(vec3 x) {
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}

void main() {
    vec3 n = normalize(vNormal);
    // Authored colours are sRGB; a square (gamma 2) is close to the sRGB curve and far cheaper
    // than pow on software GL.
    vec3 albedo = vColor.rgb * vColor.rgb;
    float diffuse = max(dot(n, -uLightDirection), 0.0);
    if (uShadow.x > 0.0 && diffuse > 0.0) diffuse *= SunVisibility();
    vec3 ambient = mix(uAmbientGround, uAmbient, n.y * 0.5 + 0.5);
    vec3 toEye = normalize(uCameraPosition - vWorldPosition);
    float fresnel = pow(1.0 - clamp(dot(n, toEye), 0.0, 1.0), 3.0);
    vec3 lit = albedo * (ambient + uLightColor * diffuse) + fresnel * uFinish.x * uAmbient +
               vEmission * vEmission;
    lit *= uFinish.y;
    vec3 mapped = uFinish.z > 0.0 ? ToneMap(lit) : clamp(lit, 0.0, 1.0);
    oColor = vec4(ApplyFog(sqrt(mapped), vWorldPosition), vColor.a);
}
)";

// Depth only, from the sun: the same vertex stage as the lit meshes (instances, blend shapes).
constexpr const char* kShadowFragment = R"(
void main() {}
)";

// A triangle covering the screen; each pixel looks up its view direction and shades the
// gradient by how far above or below the horizon it points.
constexpr const char* kSkyVertex = R"(
uniform mat4 uInverseViewProjection;
out vec3 vDirection;
void main() {
    vec2 corner = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    vec2 ndc = corner * 2.0 - 1.0;
    vec4 nearPoint = uInverseViewProjection * vec4(ndc, -1.0, 1.0);
    vec4 farPoint = uInverseViewProjection * vec4(ndc, 1.0, 1.0);
    vDirection = farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w;
    gl_Position = vec4(ndc, 1.0, 1.0);
}
)";

constexpr const char* kSkyFragment = R"(
in vec3 vDirection;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
out vec4 oColor;
void main() {
    float up = normalize(vDirection).y;
    vec3 color = up >= 0.0 ? mix(uHorizon, uZenith, pow(up, 0.6))
                           : mix(uHorizon, uGround, pow(-up, 0.4));
    oColor = vec4(color, 1.0);
}
)";

// There is no model matrix: positions arrive in whatever space uViewProjection expects. The same
// raw position feeds the fog distance, which is therefore in metres only for world-space quads.
// The locations repeat quad_attribute in the header.
constexpr const char* kQuadVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec3 vWorldPosition;
out vec2 vUv;
out vec4 vColor;
void main() {
    vWorldPosition = aPosition;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// EyeDistance undoes a perspective projection: depth 0 gives the near distance and depth 1 the far
// one. In fade mode, a surface at 5.0 m behind a fragment at 4.9 m with a fade distance of 0.5 m
// leaves 0.2 of the alpha, and a fragment behind the surface gets none. The fade distance must be
// above zero in that mode. Depth is fetched at the fragment's own pixel, so the depth texture has
// to match the draw target in size. With uSoft.x at 0 it is not read.
constexpr const char* kQuadFragment = R"(
in vec3 vWorldPosition;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform sampler2D uSceneDepth;
// x: 1 fades near surfaces (y: fade distance, m; z: near, w: far plane); 2 hides what lies
// behind the scene's depth (labels drawn after the anti-aliasing filter, without a depth buffer)
uniform vec4 uSoft;
out vec4 oColor;
float EyeDistance(float depth) {
    float ndc = depth * 2.0 - 1.0;
    return 2.0 * uSoft.z * uSoft.w / (uSoft.w + uSoft.z - ndc * (uSoft.w - uSoft.z));
}
void main() {
    vec4 color = texture(uTexture, vUv) * vColor;
    if (uSoft.x > 1.5) {
        if (gl_FragCoord.z > texelFetch(uSceneDepth, ivec2(gl_FragCoord.xy), 0).r) discard;
    } else if (uSoft.x > 0.0) {
        // Fades out where the quad comes close to the surface behind it.
        float scene = EyeDistance(texelFetch(uSceneDepth, ivec2(gl_FragCoord.xy), 0).r);
        color.a *= clamp((scene - EyeDistance(gl_FragCoord.z)) / uSoft.y, 0.0, 1.0);
    }
    oColor = vec4(ApplyFog(color.rgb, vWorldPosition), color.a);
}
)";

// The post-process anti-aliasing filter over the finished 3D picture: where the local contrast
// is high, it finds the edge's direction from the four diagonal neighbours and blends along it
// (a short and a long two-tap span; the long one is kept unless it leaves the neighbourhood's
// brightness range). Flat areas keep their pixel.
constexpr const char* kFxaaVertex = R"(
void main() {
    vec2 corner = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kFxaaFragment = R"(
uniform sampler2D uColor;
uniform vec2 uTexel;  // 1 / picture size
out vec4 oColor;
float Luma(vec3 c) {
    return dot(c, vec3(0.299, 0.587, 0.114));
}
void main() {
    vec2 uv = gl_FragCoord.xy * uTexel;
    // The pixel and its diagonal neighbours sit on whole texels: plain fetches, no filtering
    // (far cheaper on software GL). Edges clamp.
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 last = textureSize(uColor, 0) - 1;
    vec4 centre = texelFetch(uColor, p, 0);
    float lumaM = Luma(centre.rgb);
    float lumaNW = Luma(texelFetch(uColor, clamp(p + ivec2(-1, -1), ivec2(0), last), 0).rgb);
    float lumaNE = Luma(texelFetch(uColor, clamp(p + ivec2(1, -1), ivec2(0), last), 0).rgb);
    float lumaSW = Luma(texelFetch(uColor, clamp(p + ivec2(-1, 1), ivec2(0), last), 0).rgb);
    float lumaSE = Luma(texelFetch(uColor, clamp(p + ivec2(1, 1), ivec2(0), last), 0).rgb);
    float lumaMin = min(lumaM, min(min(lumaNW, lumaNE), min(lumaSW, lumaSE)));
    float lumaMax = max(lumaM, max(max(lumaNW, lumaNE), max(lumaSW, lumaSE)));
    if (lumaMax - lumaMin < max(0.0312, lumaMax * 0.125)) {
        oColor = centre;
        return;
    }
    vec2 dir = vec2(-((lumaNW + lumaNE) - (lumaSW + lumaSE)), (lumaNW + lumaSW) - (lumaNE + lumaSE));
    float reduce = max((lumaNW + lumaNE + lumaSW + lumaSE) * (0.25 / 8.0), 1.0 / 128.0);
    float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * uTexel;
    vec3 a = 0.5 * (texture(uColor, uv + dir * (1.0 / 3.0 - 0.5)).rgb +
                    texture(uColor, uv + dir * (2.0 / 3.0 - 0.5)).rgb);
    vec3 b = 0.5 * a + 0.25 * (texture(uColor, uv - dir * 0.5).rgb +
                               texture(uColor, uv + dir * 0.5).rgb);
    float lumaB = Luma(b);
    oColor = vec4((lumaB < lumaMin || lumaB > lumaMax) ? a : b, centre.a);
}
)";

// Compiles one stage from several pieces, which GL joins in the order given. The null length array
// means each piece must be null-terminated. Returns a shader the caller has to delete, or 0 after
// deleting it here; error may be null.
GLuint Compile(GLenum stage, std::vector<const char*> sources, const char* name,
               std::string* error) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, static_cast<GLsizei>(sources.size()), sources.data(), nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The driver may report a log length of 0, so at least one character is kept and the string is
    // never empty.
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    // Passing c_str() stops at the first terminator, which keeps the log's own trailing null out
    // of the message.
    if (error) *error = fmt::format("{} shader does not compile: {}", name, log.c_str());
    glDeleteShader(shader);
    return 0;
}

// Declared early because the Create functions below call it before its definition. Both unnamed
// namespace blocks are the same namespace within this source, so the two declarations name one
// function.
GLuint Link(const char* vertex, const char* fragment, const char* name, std::string* error);

}  // namespace

// Sharing the mesh vertex stage makes shadows follow the same instance transforms and blend shapes
// as the lit meshes. The caller puts the sun's matrix in uViewProjection, the one uniform
// gl_Position depends on; the stage's other uniforms feed outputs that the empty fragment stage
// ignores.
bool CreateShadowProgram(ShadowProgram& program, std::string* error) {
    program.id = Link(kMeshVertex, kShadowFragment, "shadow", error);
    if (!program.id) return false;
    program.viewProjection = glGetUniformLocation(program.id, "uViewProjection");
    return true;
}

// The vertex stage has no attributes: vertex ids 0, 1 and 2 give the corners (-1, -1), (3, -1) and
// (-1, 3), so one three-vertex draw covers the screen. texel must be set to 1 / picture size, as
// it turns pixel coordinates into texture coordinates.
bool CreateFxaaProgram(FxaaProgram& program, std::string* error) {
    program.id = Link(kFxaaVertex, kFxaaFragment, "fxaa", error);
    if (!program.id) return false;
    program.color = glGetUniformLocation(program.id, "uColor");
    program.texel = glGetUniformLocation(program.id, "uTexel");
    return true;
}

// Also drawn as three vertices without attributes. The vertex stage writes z equal to w, which
// places the sky at depth 1.0; against a buffer cleared to 1.0 it passes a less-or-equal depth
// test but not a strict less.
bool CreateSkyProgram(SkyProgram& program, std::string* error) {
    program.id = Link(kSkyVertex, kSkyFragment, "sky", error);
    if (!program.id) return false;
    program.inverseViewProjection = glGetUniformLocation(program.id, "uInverseViewProjection");
    program.zenith = glGetUniformLocation(program.id, "uZenith");
    program.horizon = glGetUniformLocation(program.id, "uHorizon");
    program.ground = glGetUniformLocation(program.id, "uGround");
    return true;
}

namespace {

// Compiles both stages and links them, leaving no shader objects behind on any path. Returns a
// program the caller owns, or 0.
GLuint Link(const char* vertex, const char* fragment, const char* name, std::string* error) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, {kGlslPrefix, vertex}, name, error);
    if (!vs) return 0;
    // The fragment stages share the fog code; the version line must come first.
    const GLuint fs =
        Compile(GL_FRAGMENT_SHADER, {kGlslPrefix, kFogFunction, fragment}, name, error);
    // The vertex shader already exists at this point and has no program to own it, so it is
    // deleted before giving up.
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting an attached shader only marks it; GL frees it when the program goes. Doing this
    // before the link check covers both success and failure.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) return program;
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetProgramInfoLog(program, length, nullptr, log.data());
    if (error) *error = fmt::format("{} program does not link: {}", name, log.c_str());
    glDeleteProgram(program);
    return 0;
}

}  // namespace

// Uniforms of the two stages and of the shared fog code live in one program-wide set, so
// uCameraPosition is set once and serves both the fog distance and the rim term.
bool CreateMeshProgram(MeshProgram& program, std::string* error) {
    program.id = Link(kMeshVertex, kMeshFragment, "mesh", error);
    if (!program.id) return false;
    program.viewProjection = glGetUniformLocation(program.id, "uViewProjection");
    program.lightDirection = glGetUniformLocation(program.id, "uLightDirection");
    program.lightColor = glGetUniformLocation(program.id, "uLightColor");
    program.ambient = glGetUniformLocation(program.id, "uAmbient");
    program.ambientGround = glGetUniformLocation(program.id, "uAmbientGround");
    program.lightViewProjection = glGetUniformLocation(program.id, "uLightViewProjection");
    program.shadowNormalOffset = glGetUniformLocation(program.id, "uShadowNormalOffset");
    program.shadowMap = glGetUniformLocation(program.id, "uShadowMap");
    program.shadow = glGetUniformLocation(program.id, "uShadow");
    program.finish = glGetUniformLocation(program.id, "uFinish");
    program.cameraPosition = glGetUniformLocation(program.id, "uCameraPosition");
    program.fog = glGetUniformLocation(program.id, "uFog");
    program.fogColor = glGetUniformLocation(program.id, "uFogColor");
    return true;
}

// The program has two samplers, and GL starts both at texture unit 0. The caller has to point
// texture and sceneDepth at different units to read two textures.
bool CreateQuadProgram(QuadProgram& program, std::string* error) {
    program.id = Link(kQuadVertex, kQuadFragment, "quad", error);
    if (!program.id) return false;
    program.viewProjection = glGetUniformLocation(program.id, "uViewProjection");
    program.texture = glGetUniformLocation(program.id, "uTexture");
    program.sceneDepth = glGetUniformLocation(program.id, "uSceneDepth");
    program.soft = glGetUniformLocation(program.id, "uSoft");
    program.cameraPosition = glGetUniformLocation(program.id, "uCameraPosition");
    program.fog = glGetUniformLocation(program.id, "uFog");
    program.fogColor = glGetUniformLocation(program.id, "uFogColor");
    return true;
}

// The id comes by value, so the caller's struct still holds the old number afterwards.
void DestroyProgram(unsigned int id) {
    if (id) glDeleteProgram(id);
}

}  // namespace em
