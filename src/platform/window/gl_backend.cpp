/*
 * Draws a whole RenderFrame with OpenGL: meshes with a sun shadow map, the sky, flat world items
 * and finally the UI, with an optional PNG copy of the result. Create fills an Impl with programs,
 * primitive meshes, shared buffers and the font atlas, and gives nullptr when Init fails. In
 * Render, PrepareMeshes uploads one instance list, the shadow and scene passes draw ranges of it
 * through DrawGroup, and quads go through one batcher that is refilled between passes. The passes
 * share GL state, so the order of calls and the restored state matter. A GL context must be
 * current throughout, destruction included.
 */
#include "platform/window/gl_backend.h"

#include <stb_image_write.h>
#include "platform/window/gl_api.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <spdlog/spdlog.h>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include "platform/core/safe_file.h"
#include "platform/render/quad_batcher.h"
#include "platform/window/gl_picture.h"
#include "platform/window/gl_shaders.h"

namespace em {
namespace {

// How flat world items meet the scene's depth: the depth test, a soft fade where they come
// close to a surface, or (after the anti-aliasing filter, drawing into the window without the
// scene's depth buffer) hidden behind the scene's depth read from its texture.
enum class QuadDepth : uint8_t { Test, Soft, BehindScene };

// The font packs glyphs 4 texels apart; past mip level 2 neighbours would bleed together.
constexpr int kAtlasMaxMipLevel = 2;
// Images shrink to 1/16 size before sampling starts to alias.
constexpr int kImageMipLevels = 4;

// GL objects of one mesh. Zero handles mean "not created yet", which Upload and DeleteMesh test
// for, so a default GlMesh can be passed to either.
struct GlMesh {
    GLuint vao = 0;
    GLuint vertexBuffer = 0;
    // Stays 0 until a mesh arrives with blend shapes; Upload creates it at that point.
    GLuint deltaBuffer = 0;
    GLuint indexBuffer = 0;
    GLsizei indexCount = 0;
    // Index runs drawn with their own material; one run of every index when the mesh has none.
    std::vector<SubMesh> subMeshes;
};

// One vertex as the mesh program reads it: 28 bytes.
struct GlVertex {
    glm::vec3 position;
    glm::vec3 normal;
    uint8_t rgba[4];
};
static_assert(sizeof(GlVertex) == 28, "vertex layout must match the attribute offsets");

// Per-instance attributes (MeshInstance), in the order of mesh_attribute slots 6..12.
static_assert(sizeof(MeshInstance) == 112, "instance layout must match the attribute offsets");
static_assert(kMaxBlendShapes == 4, "the mesh shader has four blend-shape slots");

// Frees the GL objects and resets the struct to zero handles, so a second call on the same mesh
// deletes nothing.
void DeleteMesh(GlMesh& mesh) {
    if (mesh.vao) glDeleteVertexArrays(1, &mesh.vao);
    const GLuint buffers[] = {mesh.vertexBuffer, mesh.deltaBuffer, mesh.indexBuffer};
    for (GLuint buffer : buffers) {
        if (buffer) glDeleteBuffers(1, &buffer);
    }
    mesh = GlMesh{};
}

// With a buffer bound, GL reads the pointer argument of its attribute and index calls as a byte
// offset into that buffer; this makes the cast in one place.
const void* Offset(size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

// Half-size copy of an image by 2x2 box filter (edges clamp for odd sizes). With four channels
// colour is weighted by alpha so transparent texels do not darken the edges of sprites.
std::vector<uint8_t> Downsample(const std::vector<uint8_t>& source, int width, int height,
                                int channels, int& outWidth, int& outHeight) {
    // Sides halve rounding down but stay at least 1, so a 5x1 image becomes 2x1 and repeated calls
    // end at 1x1.
    outWidth = std::max(1, width / 2);
    outHeight = std::max(1, height / 2);
    std::vector<uint8_t> out(static_cast<size_t>(outWidth) * outHeight * channels);
    // The clamp matters once a side is down to 1: halving a 4x1 image asks for row 1, which does
    // not exist, and reads row 0 again.
    const auto at = [&](int x, int y, int c) -> float {
        x = std::min(x, width - 1);
        y = std::min(y, height - 1);
        return source[(static_cast<size_t>(y) * width + x) * channels + c];
    };
    for (int y = 0; y < outHeight; ++y) {
        for (int x = 0; x < outWidth; ++x) {
            uint8_t* texel = &out[(static_cast<size_t>(y) * outWidth + x) * channels];
            const int sx = 2 * x, sy = 2 * y;
            const auto sum = [&](int c) {
                return at(sx, sy, c) + at(sx + 1, sy, c) + at(sx, sy + 1, c) +
                       at(sx + 1, sy + 1, c);
            };
            if (channels == 4) {
                // Sum of four alphas, the divisor of the weighted colour. One texel with red 200
                // and alpha 255 beside three clear ones gives 200 * 255 / 255 = 200, where a plain
                // average would give 50; its alpha becomes 255 / 4, rounded to 64. Four clear
                // texels would divide by zero, so they take the plain average.
                const float alpha = sum(3);
                for (int c = 0; c < 3; ++c) {
                    const float weighted = at(sx, sy, c) * at(sx, sy, 3) +
                                           at(sx + 1, sy, c) * at(sx + 1, sy, 3) +
                                           at(sx, sy + 1, c) * at(sx, sy + 1, 3) +
                                           at(sx + 1, sy + 1, c) * at(sx + 1, sy + 1, 3);
                    texel[c] = static_cast<uint8_t>(alpha > 0.0f ? std::lround(weighted / alpha)
                                                                 : std::lround(sum(c) / 4));
                }
                texel[3] = static_cast<uint8_t>(std::lround(alpha / 4.0f));
            } else {
                for (int c = 0; c < channels; ++c) {
                    texel[c] = static_cast<uint8_t>(std::lround(sum(c) / 4.0f));
                }
            }
        }
    }
    return out;
}

// Uploads level 0 and `extraLevels` box-filtered mip levels. glGenerateMipmap would do the
// same, but on llvmpipe it costs ~90 ms for a 1024x1024 atlas: most of a start-up budget.
void UploadWithMips(GLint internalFormat, GLenum format, int channels, int width, int height,
                    std::vector<uint8_t> pixels, int extraLevels) {
    // The rows are tightly packed. GL's default alignment of 4 would expect a one-channel row of 5
    // texels to take 8 bytes and would read the image skewed and past its end.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    int level = 0;
    // Works on whatever texture the caller has bound. `pixels` is a by-value copy that is replaced
    // by its own half-size version after each upload. The loop ends at `extraLevels` or at 1x1,
    // whichever comes first: a 2x2 image with 4 extra levels uploads 2x2 and 1x1 and stops at
    // level 1.
    for (;;) {
        glTexImage2D(GL_TEXTURE_2D, level, internalFormat, width, height, 0, format,
                     GL_UNSIGNED_BYTE, pixels.data());
        if (level == extraLevels || (width == 1 && height == 1)) break;
        int w = 0, h = 0;
        pixels = Downsample(pixels, width, height, channels, w, h);
        width = w;
        height = h;
        ++level;
    }
    // Must name the last level really uploaded. With the default maximum, GL would expect the
    // chain to go down to 1x1, treat a shorter one as incomplete and not sample it properly under
    // a mipmap filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Sends the fog range and colour in one go for the mesh and quad programs. The third component is
// the on/off switch, so start and end are passed on even while fog is off.
void SetFog(int fogLocation, int colorLocation, const Fog& fog, bool enabled) {
    glUniform3f(fogLocation, fog.start, fog.end, enabled ? 1.0f : 0.0f);
    glUniform3fv(colorLocation, 1, glm::value_ptr(fog.color));
}

}  // namespace

// Everything the backend owns or carries from one call to the next. The handles belong to the
// context that was current in Init, and the destructor needs that same context.
struct GlBackend::Impl {
    glm::ivec2 pixelSize{0};
    bool frameReady = false;    // the back buffer holds the last Render
    bool viewMirrored = false;  // left-handed camera this frame: front faces wind clockwise
    std::string description;
    Font font;
    GLuint atlasTexture = 0;
    MeshProgram meshProgram;
    QuadProgram quadProgram;
    ShadowProgram shadowProgram;
    SkyProgram skyProgram;
    FxaaProgram fxaaProgram;
    AntiAliasing antiAliasing = AntiAliasing::Msaa;
    // When on, Render calls glFinish after each pass, which makes the times meaningful but slows
    // the frame.
    bool timePasses = false;
    GlShadowMap shadowMap;
    bool shadowMapReady = false;
    GlSceneTarget target;
    // A core profile refuses to draw without a bound vertex array, so the sky and filter
    // triangles, which read no attributes, bind this one.
    GLuint emptyVao = 0;
    int maxSamples = 0;   // what the driver offers for the scene target
    int msaaSamples = 4;  // what the window asked for; 0 is off
    bool shadowsAllowed = true;
    // Set by DrawMeshGroups when it drew the sky between opaque and blended groups; Render reads
    // it to decide whether the sky is still owed.
    bool skyDrawn = false;
    std::unordered_map<uint32_t, GlMesh> meshes;
    // Ids count up and are not handed out again after DestroyMesh, so a stale id finds nothing
    // rather than somebody else's mesh.
    uint32_t nextMesh = kFirstRuntimeMeshId;
    std::unordered_map<uint32_t, GLuint> images;
    uint32_t nextImage = 1;
    // Holds the instances of both the shadow and the scene pass, refilled once per frame by
    // PrepareMeshes.
    GLuint instanceBuffer = 0;
    GLuint quadVao = 0;
    GLuint quadBuffer = 0;

    // Scratch reused every frame so a warm frame does not allocate.
    MeshPasses passes;
    // Holds one pass's quads at a time. Render clears it before each refill, since DrawQuads draws
    // whatever it contains.
    QuadBatcher batcher;

    // Ids already reported as missing, so a draw that repeats each frame logs one warning instead
    // of flooding the log.
    std::unordered_set<uint32_t> warnedMeshes;
    std::unordered_set<uint32_t> warnedImages;
    RenderStats stats;

    // Also runs on an Impl whose Init failed halfway, hence the zero tests on handles that may not
    // have been created.
    ~Impl() {
        for (auto& [id, mesh] : meshes)
            DeleteMesh(mesh);
        for (auto& [id, texture] : images)
            glDeleteTextures(1, &texture);
        if (atlasTexture) glDeleteTextures(1, &atlasTexture);
        if (instanceBuffer) glDeleteBuffers(1, &instanceBuffer);
        if (quadBuffer) glDeleteBuffers(1, &quadBuffer);
        if (quadVao) glDeleteVertexArrays(1, &quadVao);
        DestroyProgram(meshProgram.id);
        DestroyProgram(quadProgram.id);
        DestroyProgram(shadowProgram.id);
        DestroyProgram(skyProgram.id);
        DestroyProgram(fxaaProgram.id);
        if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
    }

    bool Init(const std::string& fontPath, std::string* error);
    void CreateAtlasTexture();
    void Upload(GlMesh& mesh, const MeshData& data);
    void PrepareMeshes(const RenderFrame& frame, const ShadowFit* shadow);
    void DrawShadowCasters(const ShadowFit& fit);
    void DrawMeshGroups(const RenderFrame& frame, const glm::mat4& viewProjection,
                        const ShadowFit* shadow);
    void DrawSky(const RenderFrame& frame, const glm::mat4& viewProjection);
    void DrawGroup(const MeshGroup& group, bool counted);
    void DrawQuads(const glm::mat4& viewProjection, const RenderFrame& frame, bool world,
                   QuadDepth depth = QuadDepth::Test);
    void DrawFxaa(glm::ivec2 size);
};

// Failures without which nothing can be drawn (GL version, the mesh, quad, shadow and sky
// programs, a GL error) return false. A missing filter program or font atlas is logged and the
// backend carries on without it.
bool GlBackend::Impl::Init(const std::string& fontPath, std::string* error) {
#ifndef __EMSCRIPTEN__
    if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 33) {
        if (error) {
            *error = fmt::format("OpenGL 3.3 core is needed, the context offers {}.{}",
                                 epoxy_gl_version() / 10, epoxy_gl_version() % 10);
        }
        return false;
    }
#endif
    description = fmt::format("{} ({})", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                              reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    if (!CreateMeshProgram(meshProgram, error) || !CreateQuadProgram(quadProgram, error) ||
        !CreateShadowProgram(shadowProgram, error) || !CreateSkyProgram(skyProgram, error)) {
        return false;
    }
    // Without the filter, anti-aliasing falls back to none; the rest of the picture still draws.
    if (std::string why; !CreateFxaaProgram(fxaaProgram, &why))
        spdlog::warn("{}; the anti-aliasing filter is off", why);
    glGenVertexArrays(1, &emptyVao);
    shadowMapReady = shadowMap.Create();
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Blend-shape slots a mesh does not use are disabled; make sure they read as zero.
    for (int s = 0; s < kMaxBlendShapes; ++s) {
        // The value a disabled attribute reads is context state, not part of a vertex array, so
        // setting it once here serves the meshes uploaded later as well.
        glVertexAttrib3f(mesh_attribute::kFirstDelta + s, 0.0f, 0.0f, 0.0f);
    }
    // Built-in shapes go into the same map as run-time meshes, so DrawGroup looks both up alike.
    // UpdateMesh and DestroyMesh refuse ids below kFirstRuntimeMeshId.
    for (int p = 0; p < kPrimitiveCount; ++p) {
        const auto primitive = static_cast<Primitive>(p);
        Upload(meshes[PrimitiveMeshId(primitive).value], MakePrimitive(primitive));
    }
    glGenBuffers(1, &instanceBuffer);

    glGenVertexArrays(1, &quadVao);
    glGenBuffers(1, &quadBuffer);
    // The vertex array records quadBuffer along with the layout. DrawQuads later replaces the
    // buffer's contents, not the buffer object, so this layout is set up once.
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
    constexpr GLsizei stride = sizeof(QuadVertex);
    glEnableVertexAttribArray(quad_attribute::kPosition);
    glVertexAttribPointer(quad_attribute::kPosition, 3, GL_FLOAT, GL_FALSE, stride,
                          Offset(offsetof(QuadVertex, position)));
    glEnableVertexAttribArray(quad_attribute::kUv);
    glVertexAttribPointer(quad_attribute::kUv, 2, GL_FLOAT, GL_FALSE, stride,
                          Offset(offsetof(QuadVertex, uv)));
    glEnableVertexAttribArray(quad_attribute::kColor);
    glVertexAttribPointer(quad_attribute::kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          Offset(offsetof(QuadVertex, rgba)));
    glBindVertexArray(0);

    std::string fontError;
    font = Font::Load(fontPath, Font::Bake::MetricsAndAtlas, &fontError);
    if (!font.HasAtlas()) spdlog::warn("{}; texts will not be drawn", fontError);
    CreateAtlasTexture();

    // GL keeps an error flag until it is read, so one check at the end covers the setup calls
    // above without naming the one that failed.
    if (const GLenum code = glGetError(); code != GL_NO_ERROR) {
        if (error) *error = fmt::format("OpenGL error 0x{:04x} while setting up", code);
        return false;
    }
    return true;
}

void GlBackend::Impl::CreateAtlasTexture() {
    glGenTextures(1, &atlasTexture);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    const FontAtlas& atlas = font.Atlas();
    // A single covered texel keeps plain rectangles and lines drawing without a font.
    const int width = font.HasAtlas() ? atlas.width : 1,
              height = font.HasAtlas() ? atlas.height : 1;
    const std::vector<uint8_t> coverage =
        font.HasAtlas() ? atlas.coverage : std::vector<uint8_t>{255};
    // A single texel has no smaller level to build.
    const int mips = font.HasAtlas() ? kAtlasMaxMipLevel : 0;
    // Coverage reads as white with alpha, so the quad shader treats it like any RGBA image.
    if constexpr (kGlHasSwizzle) {
        UploadWithMips(GL_R8, GL_RED, 1, width, height, coverage, mips);
        const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    } else {
        // Colour stays 255 even where coverage is 0. Downsample therefore averages white with
        // white, and the smaller levels keep white edges around the glyphs.
        std::vector<uint8_t> white(coverage.size() * 4, 255);
        for (size_t i = 0; i < coverage.size(); ++i)
            white[i * 4 + 3] = coverage[i];
        UploadWithMips(GL_RGBA8, GL_RGBA, 4, width, height, std::move(white), mips);
    }
}

// Fills a new mesh or replaces the contents of an existing one, keeping its GL objects and thus
// its id valid. Expects one normal per position, colours either empty or one per position, and one
// delta per position in each blend shape; the run-time paths call ValidateMesh first.
void GlBackend::Impl::Upload(GlMesh& mesh, const MeshData& data) {
    if (!mesh.vao) {
        glGenVertexArrays(1, &mesh.vao);
        glGenBuffers(1, &mesh.vertexBuffer);
        glGenBuffers(1, &mesh.indexBuffer);
    }
    // The attribute layout and the index buffer binding below are recorded in the bound vertex
    // array. Binding it first keeps them from landing in another mesh's.
    glBindVertexArray(mesh.vao);

    const size_t count = data.positions.size();
    std::vector<GlVertex> interleaved(count);
    for (size_t v = 0; v < count; ++v) {
        GlVertex& out = interleaved[v];
        out.position = data.positions[v];
        out.normal = data.normals[v];
        // A mesh without colours gets opaque white. Components are clamped before scaling because
        // a value such as 1.2 would give 306 and wrap in a byte; 0.5 gives 127.5 and is stored as
        // 128.
        const glm::vec4 c = data.colors.empty() ? glm::vec4(1.0f) : data.colors[v];
        for (int k = 0; k < 4; ++k)
            out.rgba[k] = static_cast<uint8_t>(std::lround(std::clamp(c[k], 0.0f, 1.0f) * 255.0f));
    }
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(GlVertex)),
                 interleaved.data(), GL_STATIC_DRAW);
    constexpr GLsizei vertexStride = sizeof(GlVertex);
    glEnableVertexAttribArray(mesh_attribute::kPosition);
    glVertexAttribPointer(mesh_attribute::kPosition, 3, GL_FLOAT, GL_FALSE, vertexStride,
                          Offset(offsetof(GlVertex, position)));
    glEnableVertexAttribArray(mesh_attribute::kNormal);
    glVertexAttribPointer(mesh_attribute::kNormal, 3, GL_FLOAT, GL_FALSE, vertexStride,
                          Offset(offsetof(GlVertex, normal)));
    glEnableVertexAttribArray(mesh_attribute::kVertexColor);
    glVertexAttribPointer(mesh_attribute::kVertexColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, vertexStride,
                          Offset(offsetof(GlVertex, rgba)));

    const size_t shapes = data.blendShapes.size();
    if (shapes > 0) {
        // All shapes' deltas of one vertex side by side: one buffer, one stride.
        std::vector<glm::vec3> deltas(count * shapes);
        for (size_t s = 0; s < shapes; ++s) {
            for (size_t v = 0; v < count; ++v) {
                // With 2 shapes, vertex 3 of shape 1 lands at index 3 * 2 + 1 = 7. The attribute
                // set up below finds it at byte 3 * 24 + 12 = 84, which is 7 * 12.
                deltas[v * shapes + s] = data.blendShapes[s].positionDeltas[v];
            }
        }
        if (!mesh.deltaBuffer) glGenBuffers(1, &mesh.deltaBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.deltaBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(deltas.size() * sizeof(glm::vec3)),
                     deltas.data(), GL_STATIC_DRAW);
    }
    for (int s = 0; s < kMaxBlendShapes; ++s) {
        const GLuint slot = static_cast<GLuint>(mesh_attribute::kFirstDelta + s);
        if (static_cast<size_t>(s) < shapes) {
            glEnableVertexAttribArray(slot);
            glVertexAttribPointer(slot, 3, GL_FLOAT, GL_FALSE,
                                  static_cast<GLsizei>(shapes * sizeof(glm::vec3)),
                                  Offset(static_cast<size_t>(s) * sizeof(glm::vec3)));
        } else {
            // An update may bring fewer shapes than the mesh had before. A slot left enabled would
            // keep reading the old layout from the delta buffer.
            glDisableVertexAttribArray(slot);
        }
    }

    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    mesh.indexCount = static_cast<GLsizei>(data.indices.size());
    mesh.subMeshes = data.subMeshes;
    if (mesh.subMeshes.empty())
        mesh.subMeshes.push_back({0, static_cast<uint32_t>(data.indices.size())});

    // Instance slots: pointed at the frame's instance buffer just before each draw.
    for (int slot = mesh_attribute::kModel; slot <= mesh_attribute::kWeights; ++slot) {
        // Divisor 1 advances these attributes once per instance instead of once per vertex. The
        // divisor is kept in the vertex array, so DrawGroup has just the pointers to set.
        glEnableVertexAttribArray(static_cast<GLuint>(slot));
        glVertexAttribDivisor(static_cast<GLuint>(slot), 1);
    }
    // Unbound so that a later index buffer binding cannot change this mesh's vertex array.
    glBindVertexArray(0);
}

// Plans the frame's groups and uploads their instances in a single buffer. Must run before
// DrawShadowCasters and DrawMeshGroups, which draw ranges of that plan. A null `shadow` plans
// without casters.
void GlBackend::Impl::PrepareMeshes(const RenderFrame& frame, const ShadowFit* shadow) {
    passes.Plan(frame, shadow ? &shadow->viewProjection : nullptr);
    const auto& instances = passes.Instances();
    if (instances.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(MeshInstance)),
                 instances.data(), GL_STREAM_DRAW);
}

void GlBackend::Impl::DrawShadowCasters(const ShadowFit& fit) {
    shadowMap.Begin();
    glUseProgram(shadowProgram.id);
    glUniformMatrix4fv(shadowProgram.viewProjection, 1, GL_FALSE,
                       glm::value_ptr(fit.viewProjection));
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    // Thin or open shapes cast from both sides; a slope-scaled offset keeps lit faces from
    // shadowing themselves.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    const auto& groups = passes.Groups();
    // Groups from FirstShadow() to the end are the casters. They are drawn uncounted, so meshDraws
    // and meshBatches describe the visible scene while drawCalls includes this pass.
    for (size_t g = passes.FirstShadow(); g < groups.size(); ++g)
        DrawGroup(groups[g], false);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// Draws the groups before FirstShadow() in their planned order: opaque, then blended from
// FirstTransparent(), then additive from FirstAdditive(). A null `shadow` switches shadow sampling
// off in the shader.
void GlBackend::Impl::DrawMeshGroups(const RenderFrame& frame, const glm::mat4& viewProjection,
                                     const ShadowFit* shadow) {
    skyDrawn = false;
    const auto& groups = passes.Groups();
    const size_t firstTransparentGroup = passes.FirstTransparent();
    const size_t firstAdditiveGroup = passes.FirstAdditive();
    // No visible meshes: skyDrawn is already false at this point, so Render still draws the sky.
    if (passes.FirstShadow() == 0) return;
    const PictureSettings& picture = frame.picture;
    glUseProgram(meshProgram.id);
    glUniformMatrix4fv(meshProgram.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    const glm::vec3 direction = frame.light.direction;
    // Normalizing a zero vector would put NaN into the lighting, so a missing direction falls back
    // to light from straight above.
    const glm::vec3 unit =
        glm::length(direction) > 1e-6f ? glm::normalize(direction) : glm::vec3(0.0f, -1.0f, 0.0f);
    glUniform3fv(meshProgram.lightDirection, 1, glm::value_ptr(unit));
    const glm::vec3 light = frame.light.color * frame.light.intensity;
    glUniform3fv(meshProgram.lightColor, 1, glm::value_ptr(light));
    glUniform3fv(meshProgram.ambient, 1, glm::value_ptr(frame.ambient));
    glUniform3fv(meshProgram.ambientGround, 1, glm::value_ptr(frame.ambientGround));
    glUniform3fv(meshProgram.cameraPosition, 1, glm::value_ptr(frame.camera.position));
    SetFog(meshProgram.fog, meshProgram.fogColor, frame.fog, frame.fog.enabled);
    glUniform4f(meshProgram.finish, picture.rim, picture.exposure,
                picture.toneMapping ? 1.0f : 0.0f, 0.0f);
    // Texture units are fixed across the programs: 0 for quad images and the filter's input, 1 for
    // the shadow map, 2 for the scene depth. Unit 0 is made active again because later
    // glBindTexture calls rely on it.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowMap.Texture());
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(meshProgram.shadowMap, 1);
    if (shadow) {
        glUniformMatrix4fv(meshProgram.lightViewProjection, 1, GL_FALSE,
                           glm::value_ptr(shadow->viewProjection));
        // The offset follows the size of a shadow texel, so a wider shadow box, whose texels are
        // coarser, gets a proportionally larger one.
        glUniform1f(meshProgram.shadowNormalOffset, 1.5f * shadow->texelSize);
        const float radius = picture.shadowSoftness / static_cast<float>(GlShadowMap::kSize);
        glUniform4f(meshProgram.shadow, 1.0f, radius,
                    std::clamp(picture.shadowStrength, 0.0f, 1.0f), 0.0f);
    } else {
        glUniform4f(meshProgram.shadow, 0.0f, 0.0f, 0.0f, 0.0f);
        glUniform1f(meshProgram.shadowNormalOffset, 0.0f);
    }

    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // The state changes happen once, on reaching the first group of a kind. If there are no
    // blended groups, both indices are equal, for example 3 and 3: at g = 3 the sky is drawn, the
    // blended state is set, and the additive state then replaces its blend function.
    for (size_t g = 0; g < passes.FirstShadow(); ++g) {
        if (g == firstTransparentGroup && frame.sky.enabled) {
            // The sky goes behind the opaque meshes, so only pixels they leave open shade it.
            DrawSky(frame, viewProjection);
            // DrawSky leaves its own program bound and culling off, so both are put back before
            // the remaining groups.
            glUseProgram(meshProgram.id);
            glEnable(GL_CULL_FACE);
            skyDrawn = true;
        }
        if (g == firstTransparentGroup) {
            // Blended surfaces test against the opaque depth but do not hide each other.
            glEnable(GL_BLEND);
            // Alpha uses factor ONE so that the target's opacity survives: a surface of alpha 0.5
            // over alpha 1 gives 0.5 + 1 * 0.5 = 1. With SRC_ALPHA it would drop to 0.75.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        }
        if (g == firstAdditiveGroup) {
            // Glows add light: order does not matter, and they never darken what is behind.
            glEnable(GL_BLEND);
            // The alpha factors ZERO and ONE leave the target's alpha as it was, whatever the
            // glow's own alpha.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            glDepthMask(GL_FALSE);
        }
        DrawGroup(groups[g], true);
    }
    // DrawGroup may have left the winding clockwise for a mirrored group; GL's default is restored
    // for later passes.
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
}

// Draws one triangle with no vertex data; the shader gets the inverse matrix to work back from the
// screen to view directions. Ends with the depth function and mask at their defaults, but with its
// own program in use and culling and blending off.
void GlBackend::Impl::DrawSky(const RenderFrame& frame, const glm::mat4& viewProjection) {
    glUseProgram(skyProgram.id);
    const glm::mat4 inverse = glm::inverse(viewProjection);
    glUniformMatrix4fv(skyProgram.inverseViewProjection, 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform3fv(skyProgram.zenith, 1, glm::value_ptr(frame.sky.zenith));
    glUniform3fv(skyProgram.horizon, 1, glm::value_ptr(frame.sky.horizon));
    glUniform3fv(skyProgram.ground, 1, glm::value_ptr(frame.sky.ground));
    // At the far plane, behind everything drawn: depth 1 passes only where nothing is.
    glEnable(GL_DEPTH_TEST);
    // The depth buffer is cleared to 1 and the sky sits at 1, so GL_LESS would reject it even on
    // empty pixels.
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    glBindVertexArray(0);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
}

// Draws one run of instances that share a mesh, a submesh and a winding. `counted` is false for
// shadow casters, which keeps them out of the scene's mesh statistics.
void GlBackend::Impl::DrawGroup(const MeshGroup& group, bool counted) {
    const auto it = meshes.find(group.mesh.value);
    if (it == meshes.end()) {
        if (warnedMeshes.insert(group.mesh.value).second) {
            spdlog::warn("Render: mesh {} does not exist; its draws are skipped", group.mesh.value);
        }
        return;
    }
    const GlMesh& mesh = it->second;
    if (counted) stats.meshDraws += static_cast<int>(group.count);
    // A group whose submesh the mesh does not have, or whose index range is empty, draws nothing.
    if (group.subMesh >= mesh.subMeshes.size()) return;
    const SubMesh& range = mesh.subMeshes[group.subMesh];
    if (range.indexCount == 0) return;
    // Two mirrorings cancel out: a mirrored instance seen through a mirrored view winds
    // counter-clockwise again. Clockwise therefore applies when exactly one of the two is
    // mirrored.
    glFrontFace(group.mirrored != viewMirrored ? GL_CW : GL_CCW);
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    // GL 3.3 and WebGL 2 have no draw call with a base instance, so the instance attributes are
    // pointed at the group's first instance before the draw. A group starting at instance 3 begins
    // at byte 3 * 112 = 336.
    const size_t base = group.first * sizeof(MeshInstance);
    constexpr GLsizei stride = sizeof(MeshInstance);
    // A matrix attribute takes four consecutive slots, one per column of 16 bytes.
    for (int column = 0; column < 4; ++column) {
        glVertexAttribPointer(static_cast<GLuint>(mesh_attribute::kModel + column), 4, GL_FLOAT,
                              GL_FALSE, stride, Offset(base + column * sizeof(glm::vec4)));
    }
    glVertexAttribPointer(mesh_attribute::kColor, 4, GL_FLOAT, GL_FALSE, stride,
                          Offset(base + offsetof(MeshInstance, color)));
    glVertexAttribPointer(mesh_attribute::kEmission, 4, GL_FLOAT, GL_FALSE, stride,
                          Offset(base + offsetof(MeshInstance, emission)));
    glVertexAttribPointer(mesh_attribute::kWeights, 4, GL_FLOAT, GL_FALSE, stride,
                          Offset(base + offsetof(MeshInstance, weights)));
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(range.indexCount), GL_UNSIGNED_INT,
                            Offset(range.firstIndex * sizeof(uint32_t)),
                            static_cast<GLsizei>(group.count));
    ++stats.drawCalls;
    if (counted) ++stats.meshBatches;
}

// Filters the scene target's colour into the framebuffer that is bound; Render binds the window
// first, as a texture must not be read while it is being drawn into. Depth writes are off during
// the draw and back on afterwards.
void GlBackend::Impl::DrawFxaa(glm::ivec2 size) {
    glUseProgram(fxaaProgram.id);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, target.ColorTexture());
    glUniform1i(fxaaProgram.color, 0);
    glUniform2f(fxaaProgram.texel, 1.0f / static_cast<float>(size.x),
                1.0f / static_cast<float>(size.y));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
}

// Draws what the batcher holds at the moment. `world` turns on fog and the depth test for items in
// the scene; the UI passes false and its own pixel matrix.
void GlBackend::Impl::DrawQuads(const glm::mat4& viewProjection, const RenderFrame& frame,
                                bool world, QuadDepth depth) {
    const auto& vertices = batcher.Vertices();
    stats.quads += batcher.QuadCount();
    if (vertices.empty()) return;
    glUseProgram(quadProgram.id);
    glUniformMatrix4fv(quadProgram.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform1i(quadProgram.texture, 0);
    glUniform3fv(quadProgram.cameraPosition, 1, glm::value_ptr(frame.camera.position));
    SetFog(quadProgram.fog, quadProgram.fogColor, frame.fog, world && frame.fog.enabled);
    glUniform1i(quadProgram.sceneDepth, 2);
    if (depth == QuadDepth::Soft) {
        // Near and far planes from the projection, to turn depth values into distances.
        const glm::mat4& p = frame.camera.projection;
        // Inverts a perspective matrix for either handedness: p[2][3] is -1 for a right-handed
        // camera and 1 for a left-handed one, and the product removes that sign. Near 1 and far 3
        // give a = 2 and b = -3, hence 3 / 3 = 1 and 3 / 1 = 3.
        const float a = p[2][2] * (p[2][3] != 0.0f ? p[2][3] : -1.0f), b = p[3][2];
        const float nearPlane = -b / (a + 1.0f), farPlane = -b / (a - 1.0f);
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, target.DepthTexture());
        // The first component chooses the shader's mode: 1 for the soft fade, 2 for hiding behind
        // the scene, 0 for neither.
        glUniform4f(quadProgram.soft, 1.0f, 0.35f, nearPlane, farPlane);
    } else if (depth == QuadDepth::BehindScene) {
        // The filtered target drew its depth into a texture; the window is bound now.
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, target.DrawnDepthTexture());
        glUniform4f(quadProgram.soft, 2.0f, 1.0f, 0.1f, 100.0f);
    } else {
        glUniform4f(quadProgram.soft, 0.0f, 1.0f, 0.1f, 100.0f);
    }
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Quads are blended, so they leave the depth buffer untouched. The mask stays off on return,
    // which is why Render turns it on before clearing.
    glDepthMask(GL_FALSE);
    // In BehindScene mode the window is bound and its depth buffer has no scene in it, so the
    // comparison is left to the shader.
    if (world && depth != QuadDepth::BehindScene) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
    // Replaces the buffer's whole contents on each call. Draws already issued this frame keep the
    // data they were given, so the passes can share one buffer.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(QuadVertex)),
                 vertices.data(), GL_STREAM_DRAW);
    for (const QuadBatch& batch : batcher.Batches()) {
        GLuint texture = atlasTexture;
        if (batch.image != kFontAtlasImage) {
            const auto it = images.find(batch.image.value);
            if (it == images.end()) {
                if (warnedImages.insert(batch.image.value).second) {
                    spdlog::warn("Render: image {} does not exist; its items are skipped",
                                 batch.image.value);
                }
                // Skips this batch alone; the others still draw.
                continue;
            }
            texture = it->second;
        }
        glBindTexture(GL_TEXTURE_2D, texture);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(batch.firstVertex),
                     static_cast<GLsizei>(batch.vertexCount));
        ++stats.drawCalls;
    }
    glBindVertexArray(0);
}

// ---------------------------------------------------------------------------------------------
// GlBackend
// ---------------------------------------------------------------------------------------------

GlBackend::GlBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because destroying the unique_ptr needs the complete Impl type.
GlBackend::~GlBackend() = default;

// On failure returns nullptr, with the reason in `error` if one was given, and the partly built
// Impl is destroyed on the way out.
std::unique_ptr<GlBackend> GlBackend::Create(glm::ivec2 pixelSize, const std::string& fontPath,
                                             std::string* error) {
    auto impl = std::make_unique<Impl>();
    impl->pixelSize = pixelSize;
    if (!impl->Init(fontPath, error)) return nullptr;
    return std::unique_ptr<GlBackend>(new GlBackend(std::move(impl)));
}

// Takes effect at the next Render, which reads the size once and uses it for the scene target, the
// viewport and the UI matrix.
void GlBackend::SetPixelSize(glm::ivec2 pixelSize) {
    impl_->pixelSize = pixelSize;
}

// Call after swapping buffers: the back buffer's contents are undefined from then on, so
// Screenshot refuses until the next Render.
void GlBackend::MarkPresented() {
    impl_->frameReady = false;
}

std::string_view GlBackend::Description() const {
    return impl_->description;
}

// Validates before taking an id, so a rejected mesh uses none up and returns a default MeshId.
// Both the GL copy and the pass planner are given the data; UpdateMesh and DestroyMesh keep the
// two in step.
MeshId GlBackend::CreateMesh(const MeshData& mesh) {
    if (const std::string why = ValidateMesh(mesh); !why.empty()) {
        spdlog::error("CreateMesh: {}", why);
        return {};
    }
    const uint32_t id = impl_->nextMesh++;
    impl_->Upload(impl_->meshes[id], mesh);
    impl_->passes.SetMesh(MeshId{id}, mesh);
    return MeshId{id};
}

bool GlBackend::UpdateMesh(MeshId id, const MeshData& mesh) {
    const auto it = impl_->meshes.find(id.value);
    if (it == impl_->meshes.end() || id.value < kFirstRuntimeMeshId) {
        spdlog::warn("UpdateMesh: no run-time mesh {}", id.value);
        return false;
    }
    // A rejected update leaves the previous mesh in place and still drawable.
    if (const std::string why = ValidateMesh(mesh); !why.empty()) {
        spdlog::error("UpdateMesh {}: {}", id.value, why);
        return false;
    }
    impl_->Upload(it->second, mesh);
    impl_->passes.SetMesh(id, mesh);
    return true;
}

void GlBackend::DestroyMesh(MeshId id) {
    const auto it = impl_->meshes.find(id.value);
    if (it == impl_->meshes.end() || id.value < kFirstRuntimeMeshId) {
        spdlog::warn("DestroyMesh: no run-time mesh {}", id.value);
        return;
    }
    DeleteMesh(it->second);
    impl_->meshes.erase(it);
    impl_->passes.ForgetMesh(id);
}

// Expects tightly packed RGBA, so a 2x2 image needs exactly 16 bytes. The sizes are multiplied as
// size_t to keep large images from overflowing int. A wrong size returns a default ImageId and
// creates no texture.
ImageId GlBackend::CreateImage(int width, int height, std::span<const uint8_t> rgba) {
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        spdlog::error("CreateImage: {}x{} needs {} bytes, got {}", width, height,
                      static_cast<long long>(width) * height * 4, rgba.size());
        return {};
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Sprites and icons get drawn far smaller than their images; a few levels are enough.
    UploadWithMips(GL_RGBA8, GL_RGBA, 4, width, height,
                   std::vector<uint8_t>(rgba.begin(), rgba.end()), kImageMipLevels);
    const uint32_t id = impl_->nextImage++;
    impl_->images[id] = texture;
    return ImageId{id};
}

// Items that still name the image afterwards are skipped by DrawQuads with a single warning.
void GlBackend::DestroyImage(ImageId id) {
    const auto it = impl_->images.find(id.value);
    if (it == impl_->images.end()) {
        spdlog::warn("DestroyImage: no image {}", id.value);
        return;
    }
    glDeleteTextures(1, &it->second);
    impl_->images.erase(it);
}

// Runs the passes in a fixed order: shadow map, scene, post (filter or resolve), UI. The shadow
// map has to exist before the meshes sample it, and the UI comes after the post step so that it is
// neither filtered nor multisampled in the target.
void GlBackend::Render(const RenderFrame& frame) {
    Impl& impl = *impl_;
    impl.stats = RenderStats{};
    // With pass timing on, each pass is finished before the next starts and its time noted.
    using Clock = std::chrono::steady_clock;
    Clock::time_point mark = Clock::now();
    // Stores the time since the previous mark. The first pass also covers planning and the
    // instance upload, because the mark is taken at the start of Render. With timing off it
    // returns before glFinish and the times keep their reset value.
    const auto endPass = [&](PassStats& pass) {
        if (!impl.timePasses) return;
        glFinish();
        const Clock::time_point now = Clock::now();
        pass.ms = std::chrono::duration<float, std::milli>(now - mark).count();
        mark = now;
    };
    const glm::ivec2 size = impl.pixelSize;
    const PictureSettings& picture = frame.picture;
    const glm::mat4 viewProjection = frame.camera.projection * frame.camera.view;
    // A left-handed camera (the game's: +X right, +Z forward) mirrors the image relative to
    // GL's usual right-handed view, which turns every triangle's winding around on screen.
    impl.viewMirrored = glm::determinant(viewProjection) > 0.0f;

    ShadowFit fit;
    // The frame, the window's limits and the driver each have a veto, and a light without
    // intensity casts nothing.
    const bool wantShadows = picture.shadows && impl.shadowsAllowed && impl.shadowMapReady &&
                             frame.light.intensity > 0.0f;
    if (wantShadows) {
        fit = FitShadowToView(frame.camera, frame.light.direction, picture.shadowDistance,
                              GlShadowMap::kSize);
    }
    impl.PrepareMeshes(frame, wantShadows ? &fit : nullptr);
    impl.stats.culledFromView = impl.passes.CulledFromView();
    impl.stats.culledFromShadow = impl.passes.CulledFromShadow();
    // Without a caster in the sun's box the map would stay empty: no pass, nothing sampled.
    const bool shadows = wantShadows && impl.passes.FirstShadow() < impl.passes.Groups().size();
    if (shadows) {
        const int callsBefore = impl.stats.drawCalls;
        const bool mirroredView = impl.viewMirrored;
        // DrawGroup reads viewMirrored to pick the winding, so it has to describe the light's view
        // during this pass and the camera's again afterwards.
        impl.viewMirrored = glm::determinant(fit.viewProjection) > 0.0f;
        impl.DrawShadowCasters(fit);
        impl.viewMirrored = mirroredView;
        impl.stats.shadow =
            impl.passes.Count(impl.passes.FirstShadow(), impl.passes.Groups().size());
        impl.stats.shadow.drawCalls = impl.stats.drawCalls - callsBefore;
    }

    endPass(impl.stats.shadow);

    // The 3D pass goes through the scene target when it is multisampled, filtered afterwards
    // or keeps its depth.
    const AntiAliasing aa = picture.antiAliasing ? impl.antiAliasing : AntiAliasing::Off;
    // Asking for 4 samples where the driver offers 2 gives 2. A result of 0 or 1 means no
    // multisampling, and the target is then used just for the filter or the depth texture.
    const int samples = aa == AntiAliasing::Msaa ? std::min(impl.msaaSamples, impl.maxSamples) : 0;
    const bool fxaa = aa == AntiAliasing::Fxaa && impl.fxaaProgram.id != 0;
    // If the target cannot be set up, the scene is drawn straight into the window, without
    // multisampling, filter or soft particles.
    const bool useTarget = (samples > 1 || picture.depthTexture || fxaa) &&
                           impl.target.Begin(size, samples > 1 ? samples : 0, fxaa);
    if (!useTarget) glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, size.x, size.y);
    glDepthMask(GL_TRUE);  // glClear honours the depth mask
    const glm::vec4 clear = frame.camera.clearColor;
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const int sceneCallsBefore = impl.stats.drawCalls;
    const int sceneQuadsBefore = impl.stats.quads;
    impl.DrawMeshGroups(frame, viewProjection, shadows ? &fit : nullptr);
    // DrawMeshGroups draws the sky on reaching the first blended group, so a frame with opaque
    // meshes alone, or with none, arrives here still without it.
    if (frame.sky.enabled && !impl.skyDrawn) impl.DrawSky(frame, viewProjection);

    const bool soft = useTarget && picture.depthTexture;
    // After the filter the labels need the scene's depth, which only the target keeps.
    const bool labelsAfter = useTarget && fxaa && !frame.worldTexts.empty();
    using W = WorldItems;
    // Items that need the scene's depth are held back: particles when they fade softly, labels
    // when they follow the filter. Each held-back kind is drawn by its own DrawQuads call further
    // down, so leaving it in here as well would draw it twice.
    impl.batcher.Clear();
    impl.batcher.AddWorldItems(
        frame, impl.font, size,
        soft ? (labelsAfter ? W::AllButParticlesAndLabels : W::AllButParticles)
             : (labelsAfter ? W::AllButLabels : W::All));
    impl.DrawQuads(viewProjection, frame, true);
    if (soft) {
        // Particles read the depth from a texture, so it is resolved after the meshes have been
        // drawn and before the particle draw samples it.
        impl.target.ResolveDepth();
        impl.batcher.Clear();
        impl.batcher.AddWorldItems(frame, impl.font, size, W::Particles);
        impl.DrawQuads(viewProjection, frame, true, QuadDepth::Soft);
    }
    impl.stats.scene = impl.passes.Count(0, impl.passes.FirstShadow());
    impl.stats.scene.drawCalls = impl.stats.drawCalls - sceneCallsBefore;
    // Quads are two triangles each: 10 quads since sceneQuadsBefore add 20, and an enabled sky
    // adds its one.
    impl.stats.scene.triangles +=
        2 * (impl.stats.quads - sceneQuadsBefore) + (frame.sky.enabled ? 1 : 0);
    endPass(impl.stats.scene);

    const int postCallsBefore = impl.stats.drawCalls;
    const int postQuadsBefore = impl.stats.quads;
    if (useTarget && fxaa) {
        // The filter and the labels go to the window. Labels are drawn after the filter so that it
        // does not soften their text.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        impl.DrawFxaa(size);
        if (labelsAfter) {
            impl.batcher.Clear();
            impl.batcher.AddWorldItems(frame, impl.font, size, W::Labels);
            impl.DrawQuads(viewProjection, frame, true, QuadDepth::BehindScene);
        }
    } else if (useTarget) {
        impl.target.ResolveColor();
    }
    impl.stats.post.drawCalls = impl.stats.drawCalls - postCallsBefore;
    impl.stats.post.triangles = 2 * (impl.stats.quads - postQuadsBefore) + (fxaa ? 1 : 0);
    endPass(impl.stats.post);

    const int uiCallsBefore = impl.stats.drawCalls;
    const int uiQuadsBefore = impl.stats.quads;
    glViewport(0, 0, size.x, size.y);
    impl.batcher.Clear();
    impl.batcher.AddUiItems(frame, impl.font);
    // Pixels with the origin top-left: flip y so it grows down the screen.
    const glm::mat4 ui =
        glm::ortho(0.0f, static_cast<float>(size.x), static_cast<float>(size.y), 0.0f, -1.0f, 1.0f);
    // For an 800x600 window this matrix takes y = 0 to the top edge and y = 600 to the bottom.
    // Passing false for `world` leaves out fog and the depth test, so UI items cover one another
    // in draw order.
    impl.DrawQuads(ui, frame, false);
    impl.stats.ui.drawCalls = impl.stats.drawCalls - uiCallsBefore;
    impl.stats.ui.triangles = 2 * (impl.stats.quads - uiQuadsBefore);
    endPass(impl.stats.ui);
    impl.frameReady = true;
}

// Read at the next Render. A frame whose picture.antiAliasing is off overrides the mode for that
// frame.
void GlBackend::SetAntiAliasing(AntiAliasing mode) {
    impl_->antiAliasing = mode;
}

AntiAliasing GlBackend::AntiAliasingMode() const {
    return impl_->antiAliasing;
}

void GlBackend::SetPassTiming(bool on) {
    impl_->timePasses = on;
}

// Caps that apply on top of each frame's picture settings: shadows need both to allow them. A
// negative sample count is taken as 0.
void GlBackend::SetPictureLimits(int msaaSamples, bool shadows) {
    impl_->msaaSamples = std::max(msaaSamples, 0);
    impl_->shadowsAllowed = shadows;
}

// The lower of the requested and the offered count, whichever anti-aliasing mode is selected.
int GlBackend::MultisampleCount() const {
    return std::min(impl_->msaaSamples, impl_->maxSamples);
}

glm::ivec2 GlBackend::PixelSize() const {
    return impl_->pixelSize;
}

// Reads the back buffer, so it works between Render and MarkPresented. Returns false on failure
// and leaves the reason in `error`, or in the log when `error` is null.
bool GlBackend::Screenshot(const std::string& pngPath, std::string* error) {
    const auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        else
            spdlog::error("Screenshot not written: {}", why);
        return false;
    };
    if (!impl_->frameReady) {
        return fail(pngPath + ": no rendered frame to read (call after Render, before presenting)");
    }
    const int w = impl_->pixelSize.x, h = impl_->pixelSize.y;
    if (w <= 0 || h <= 0) return fail(pngPath + ": the window has no pixels");
    const size_t row = static_cast<size_t>(w) * 3;
    std::vector<uint8_t> pixels(row * static_cast<size_t>(h));
    // Rows are packed without padding. At width 5 a row is 15 bytes; the default alignment of 4
    // would make GL write 16 and run past the end of the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // GL's first row is the bottom of the screen; a PNG starts at the top.
    std::vector<uint8_t> swap(row);
    // Swaps rows from the outside in. With 5 rows, 0 swaps with 4 and 1 with 3, while row 2 is
    // already in place.
    for (int y = 0; y < h / 2; ++y) {
        uint8_t* top = pixels.data() + static_cast<size_t>(y) * row;
        uint8_t* bottom = pixels.data() + static_cast<size_t>(h - 1 - y) * row;
        std::memcpy(swap.data(), top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, swap.data(), row);
    }
    // Encoded in memory and written through a SafeFile: a full disk is an error, not a short
    // picture, and nothing but a regular file at the name is replaced.
    std::string png;
    // The encoder hands its output to this callback, possibly in several pieces, so it appends
    // rather than assigns.
    const auto append = [](void* out, void* data, int size) {
        static_cast<std::string*>(out)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
    };
    if (!stbi_write_png_to_func(append, &png, w, h, 3, pixels.data(), static_cast<int>(row)))
        return fail(pngPath + ": the picture cannot be encoded");
    if (std::string why = WriteWholeFile(pngPath, png); !why.empty()) return fail(why);
    return true;
}

// Returns a copy of the counts of the latest Render, which resets them when it starts.
RenderStats GlBackend::Stats() const {
    return impl_->stats;
}

const Font& GlBackend::TextFont() const {
    return impl_->font;
}

}  // namespace em
