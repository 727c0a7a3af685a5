#include "platform/window/gl_shaders.h"

#include <epoxy/gl.h>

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

constexpr const char* kMeshVertex = R"(#version 330 core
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
out vec3 vWorldPosition;
out vec3 vNormal;
out vec4 vColor;
out vec3 vEmission;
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
    vColor = iColor * aColor;
    vEmission = iEmission.rgb;
    gl_Position = uViewProjection * world;
}
)";

constexpr const char* kMeshFragment = R"(
in vec3 vWorldPosition;
in vec3 vNormal;
in vec4 vColor;
in vec3 vEmission;
uniform vec3 uLightDirection;  // unit, the way the light travels
uniform vec3 uLightColor;      // colour times intensity
uniform vec3 uAmbient;
out vec4 oColor;
void main() {
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, -uLightDirection), 0.0);
    vec3 lit = vColor.rgb * (uAmbient + uLightColor * diffuse) + vEmission;
    oColor = vec4(ApplyFog(lit, vWorldPosition), vColor.a);
}
)";

constexpr const char* kQuadVertex = R"(#version 330 core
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

constexpr const char* kQuadFragment = R"(
in vec3 vWorldPosition;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 oColor;
void main() {
    vec4 color = texture(uTexture, vUv) * vColor;
    oColor = vec4(ApplyFog(color.rgb, vWorldPosition), color.a);
}
)";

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
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    if (error) *error = fmt::format("{} shader does not compile: {}", name, log.c_str());
    glDeleteShader(shader);
    return 0;
}

GLuint Link(const char* vertex, const char* fragment, const char* name, std::string* error) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, {vertex}, name, error);
    if (!vs) return 0;
    // The fragment stages share the fog code; the version line must come first.
    const GLuint fs =
        Compile(GL_FRAGMENT_SHADER, {"#version 330 core\n", kFogFunction, fragment}, name, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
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

bool CreateMeshProgram(MeshProgram& program, std::string* error) {
    program.id = Link(kMeshVertex, kMeshFragment, "mesh", error);
    if (!program.id) return false;
    program.viewProjection = glGetUniformLocation(program.id, "uViewProjection");
    program.lightDirection = glGetUniformLocation(program.id, "uLightDirection");
    program.lightColor = glGetUniformLocation(program.id, "uLightColor");
    program.ambient = glGetUniformLocation(program.id, "uAmbient");
    program.cameraPosition = glGetUniformLocation(program.id, "uCameraPosition");
    program.fog = glGetUniformLocation(program.id, "uFog");
    program.fogColor = glGetUniformLocation(program.id, "uFogColor");
    return true;
}

bool CreateQuadProgram(QuadProgram& program, std::string* error) {
    program.id = Link(kQuadVertex, kQuadFragment, "quad", error);
    if (!program.id) return false;
    program.viewProjection = glGetUniformLocation(program.id, "uViewProjection");
    program.texture = glGetUniformLocation(program.id, "uTexture");
    program.cameraPosition = glGetUniformLocation(program.id, "uCameraPosition");
    program.fog = glGetUniformLocation(program.id, "uFog");
    program.fogColor = glGetUniformLocation(program.id, "uFogColor");
    return true;
}

void DestroyProgram(unsigned int id) {
    if (id) glDeleteProgram(id);
}

}  // namespace em
