#pragma once
// The draw list: everything one frame shows, as plain data. The game fills it each frame and
// hands it to a RenderBackend. Keep one RenderFrame alive and Clear() it every frame: the
// lists keep their capacity and strings go into one shared pool, so a warm frame allocates
// nothing.
//
// Spaces: 3D items are in world space (metres, right-handed, y up). UI items are in pixels with
// the origin at the top-left corner of the window and y growing down, like pointer positions.
// The UI is drawn after the 3D pass, in list order: later items cover earlier ones, so a
// full-screen flash is simply the last rectangle.

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/render/mesh_data.h"
#include "platform/render/render_types.h"

namespace em {

// ---------------------------------------------------------------------------------------------
// Scene settings
// ---------------------------------------------------------------------------------------------

/// The view. Matrices follow OpenGL conventions (glm::lookAt, glm::perspective).
struct RenderCamera {
    /// World to view space.
    glm::mat4 view{1.0f};
    /// View to clip space; depth maps to -1..1.
    glm::mat4 projection{1.0f};
    /// Eye position in world space, metres (fog distance and transparency sorting use it).
    glm::vec3 position{0.0f};
    /// Colour the frame starts from, RGBA 0..1.
    glm::vec4 clearColor{0.08f, 0.09f, 0.12f, 1.0f};
};

/// The sun: one directional light for the whole scene.
struct DirectionalLight {
    /// Direction the light travels, world space; need not be unit length.
    glm::vec3 direction{-0.4f, -1.0f, -0.6f};
    /// Linear RGB 0..1.
    glm::vec3 color{1.0f};
    /// Multiplies color; 1 lights a surface facing the sun to its full base colour.
    float intensity = 1.0f;
};

/// Linear distance fog measured from RenderCamera::position.
struct Fog {
    /// Off draws everything unfogged.
    bool enabled = false;
    /// Colour far things fade to, usually the clear colour; linear RGB 0..1.
    glm::vec3 color{0.5f};
    /// Distance in metres where fog begins.
    float start = 30.0f;
    /// Distance in metres where only fog colour remains; must be > start.
    float end = 120.0f;
};

/// A gradient behind everything: ground colour below the horizon, horizon colour at it, zenith
/// colour straight up. Colours as authored (display sRGB 0..1); fog fades to the horizon.
struct Sky {
    /// Off leaves the clear colour behind the scene.
    bool enabled = false;
    glm::vec3 zenith{0.33f, 0.62f, 0.95f};
    glm::vec3 horizon{0.78f, 0.90f, 0.98f};
    glm::vec3 ground{0.55f, 0.62f, 0.66f};
};

/// How the 3D pass's edges are smoothed: multisampling (each pixel stores several samples,
/// dear on software GL), a post-process filter over the finished picture (one full-screen pass;
/// world labels are drawn after it, so they stay sharp), or not at all.
enum class AntiAliasing : uint8_t { Off, Msaa, Fxaa };

/// "off", "msaa", "fxaa".
std::string_view AntiAliasingName(AntiAliasing mode);
/// The mode a name stands for; false for any other name.
bool ParseAntiAliasing(std::string_view name, AntiAliasing& out);
/// The mode a renderer gets unless told otherwise, from its GL_RENDERER description: the filter
/// on software GL (multisampling there costs more than the rest of the picture; the filter
/// about a millisecond) and in a browser, multisampling on graphics hardware.
AntiAliasing AutoAntiAliasing(std::string_view renderer);

/// How the 3D pass is lit and finished. Light colours (sun, ambient) are linear intensities;
/// surface colours are authored sRGB and lit in linear space (gamma 2 conversions), then tone
/// mapped and written back, so 1.0 light on a white surface stays close to white.
struct PictureSettings {
    /// The sun casts shadows from opaque meshes onto opaque meshes.
    bool shadows = true;
    /// How far from the camera shadows reach, metres; the shadow map covers what the camera sees
    /// up to here.
    float shadowDistance = 40.0f;
    /// 0: shadows invisible, 1: shadowed surfaces get no sunlight at all.
    float shadowStrength = 0.8f;
    /// Edge softness of shadows, in shadow-map texels of filter radius.
    float shadowSoftness = 1.5f;
    /// Brightens silhouettes (a fresnel rim) so shapes read against the track; 0 is off.
    float rim = 0.25f;
    /// Multiplies all light before tone mapping.
    float exposure = 1.0f;
    /// Filmic tone mapping; off clamps (a plain lit colour).
    bool toneMapping = true;
    /// Anti-aliasing of the 3D pass, when the backend can; which kind is the window's choice.
    bool antiAliasing = true;
    /// Keeps the 3D pass's depth as a texture for soft particles (they fade where they meet
    /// surfaces instead of cutting hard lines into them).
    bool depthTexture = false;
};

// ---------------------------------------------------------------------------------------------
// 3D items
// ---------------------------------------------------------------------------------------------

/// One mesh instance. Draws of the same mesh are batched by the backend, so many copies of a
/// primitive cost little.
struct MeshDraw {
    /// A primitive (PrimitiveMeshId) or a mesh from RenderBackend::CreateMesh.
    MeshId mesh;
    /// Mesh to world space.
    glm::mat4 model{1.0f};
    /// Lit surface colour, RGBA 0..1; alpha is used only when transparent is set.
    glm::vec4 baseColor{1.0f};
    /// Added after lighting, unaffected by the sun; RGB 0..1, alpha unused.
    glm::vec4 emission{0.0f};
    /// Weight of each of the mesh's blend shapes, in the mesh's order; 0 leaves it out.
    std::array<float, kMaxBlendShapes> blendWeights{};
    /// Blended with what is behind and drawn after all opaque meshes, far to near.
    bool transparent = false;
    /// Added to what is behind (glows), after the transparent meshes; wins over transparent.
    bool additive = false;
    /// Which of the mesh's sub-meshes this draw covers (0 for a mesh without sub-meshes).
    uint8_t subMesh = 0;
    /// Drawn into the sun's shadow map (opaque meshes only). Ground that nothing lies under
    /// need not cast: leaving it out saves filling the whole map.
    bool castShadows = true;
};

/// A coloured, optionally textured rectangle in the world (signs, icons, glows).
struct SpriteDraw {
    /// Centre, world space.
    glm::vec3 position{0.0f};
    /// Width and height, metres.
    glm::vec2 size{1.0f};
    /// Multiplies the image, RGBA 0..1.
    glm::vec4 color{1.0f};
    /// Image to show; none draws a plain rectangle of color.
    ImageId image;
    /// Part of the image shown: (u0, v0, u1, v1), v = 0 at the image's top row.
    glm::vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};
    /// Turns to face the camera; otherwise lies in the plane of right and up below.
    bool faceCamera = true;
    /// Unit world direction of the sprite's width when not facing the camera.
    glm::vec3 right{1.0f, 0.0f, 0.0f};
    /// Unit world direction of the sprite's height when not facing the camera.
    glm::vec3 up{0.0f, 1.0f, 0.0f};
};

/// One particle: a camera-facing square. Without an image it is a soft round dot.
struct ParticleDraw {
    /// Centre, world space.
    glm::vec3 position{0.0f};
    /// Edge length, metres.
    float size = 0.1f;
    /// RGBA 0..1.
    glm::vec4 color{1.0f};
    /// Image to show instead of the round dot.
    ImageId image;
};

/// A span of characters in RenderFrame::textPool.
struct TextRange {
    /// First byte in the pool.
    uint32_t offset = 0;
    /// Length in bytes (UTF-8).
    uint32_t length = 0;
};

/// A polyline drawn as a flat strip that turns to face the camera. Add with
/// RenderFrame::AddLine so the points land in the shared pool.
struct LineDraw {
    /// First point in RenderFrame::linePoints.
    uint32_t firstPoint = 0;
    /// Number of points; fewer than two draw nothing.
    uint32_t pointCount = 0;
    /// Strip width, metres.
    float width = 0.05f;
    /// Colour at the first point, RGBA 0..1; blends to endColor along the length.
    glm::vec4 startColor{1.0f};
    /// Colour at the last point, RGBA 0..1.
    glm::vec4 endColor{1.0f};
    /// With per-point styles (AddStyledLine): the first of pointCount entries in
    /// RenderFrame::lineColors and lineWidths, which then replace the colours and width above.
    uint32_t firstStyle = kNoLineStyle;
    static constexpr uint32_t kNoLineStyle = 0xFFFFFFFFu;
};

/// A label floating in the world, always facing the camera.
struct WorldTextDraw {
    /// The string, in RenderFrame::textPool.
    TextRange text;
    /// Anchor, world space; alignment says where the text sits around it.
    glm::vec3 position{0.0f};
    /// Font size (em) in metres; a line is about 1.2 em tall.
    float size = 0.5f;
    /// RGBA 0..1.
    glm::vec4 color{1.0f};
    /// Where each line sits horizontally around the anchor.
    TextAlign align = TextAlign::Center;
    /// Where the block sits vertically around the anchor.
    VerticalAlign verticalAlign = VerticalAlign::Middle;
    /// Body or display face.
    FontFace face = FontFace::Regular;
    /// Largest drawn size (em) as a share of the screen height; 0: no limit. A label the
    /// camera comes close to stops growing there instead of filling the screen.
    float maxScreenHeight = 0.0f;
    /// Moved sideways or up and down (in the plane facing the camera) just enough to stay
    /// inside the screen while it is at least 2 m in front of the camera.
    bool keepOnScreen = false;
};

// ---------------------------------------------------------------------------------------------
// UI items (pixels, top-left origin, y down)
// ---------------------------------------------------------------------------------------------

/// What a UI item draws.
enum class UiKind : uint8_t { Rect, Text };

/// One UI item; rectangles and texts share the list so their order is kept.
struct UiDraw {
    /// Rectangle or text.
    UiKind kind = UiKind::Rect;
    /// Rect: the area filled. Text: the box the text is aligned in; with zero width and
    /// height it is a single anchor point.
    PixelRect rect;
    /// RGBA 0..1; alpha blends with what is under it.
    glm::vec4 color{1.0f};
    /// Rect only: image stretched over the rectangle; none fills with color.
    ImageId image;
    /// Rect only: part of the image shown, (u0, v0, u1, v1) with v = 0 at the top row.
    glm::vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};
    /// Text only: the string, in RenderFrame::textPool.
    TextRange text;
    /// Text only: font size (em) in pixels.
    float pixelSize = 24.0f;
    /// Text only: horizontal placement of each line in rect.
    TextAlign align = TextAlign::Left;
    /// Text only: vertical placement of the block in rect.
    VerticalAlign verticalAlign = VerticalAlign::Top;
    /// Text only: break lines at spaces to fit rect.width.
    bool wrap = false;
    /// Text only: body or display face.
    FontFace face = FontFace::Regular;
};

// ---------------------------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------------------------

/// Everything drawn in one frame. Fill it, Render it, Clear it; reuse the same instance.
struct RenderFrame {
    /// The view and the clear colour.
    RenderCamera camera;
    /// The sun.
    DirectionalLight light;
    /// Light from the sky half of the world, reaching surfaces that face up; linear RGB.
    glm::vec3 ambient{0.35f, 0.37f, 0.42f};
    /// Light from the ground half, reaching surfaces that face down (hemisphere ambient).
    glm::vec3 ambientGround{0.24f, 0.23f, 0.22f};
    /// Distance fog.
    Fog fog;
    /// The gradient sky.
    Sky sky;
    /// Shadows, anti-aliasing, the lighting model's terms.
    PictureSettings picture;

    /// Lit meshes.
    std::vector<MeshDraw> meshes;
    /// World-space rectangles.
    std::vector<SpriteDraw> sprites;
    /// Camera-facing dots.
    std::vector<ParticleDraw> particles;
    /// Polylines; their points live in linePoints.
    std::vector<LineDraw> lines;
    /// Point pool for lines, world space.
    std::vector<glm::vec3> linePoints;
    /// Per-point colours of styled lines, RGBA 0..1.
    std::vector<glm::vec4> lineColors;
    /// Per-point widths of styled lines, metres.
    std::vector<float> lineWidths;
    /// Labels in the world.
    std::vector<WorldTextDraw> worldTexts;
    /// UI items, drawn in order after the 3D pass.
    std::vector<UiDraw> ui;
    /// Character pool for all texts of the frame (UTF-8).
    std::string textPool;

    /// Empties every list and pool, keeping their capacity; settings stay as they are.
    void Clear();

    /// Copies a string into the pool and returns where it went.
    TextRange AddString(std::string_view text);
    /// The characters of a range; empty for a range outside the pool.
    std::string_view Text(TextRange range) const;

    /// Adds a polyline (points copied into linePoints).
    void AddLine(std::span<const glm::vec3> points, float width, glm::vec4 startColor,
                 glm::vec4 endColor);
    /// Adds a polyline with a colour and a width at every point (all three spans the same
    /// length; a shorter colour or width list draws nothing).
    void AddStyledLine(std::span<const glm::vec3> points, std::span<const glm::vec4> colors,
                       std::span<const float> widths);
    /// Adds a world-space label; size is the font size in metres.
    void AddWorldText(std::string_view text, glm::vec3 position, float size, glm::vec4 color,
                      TextAlign align = TextAlign::Center,
                      VerticalAlign verticalAlign = VerticalAlign::Middle,
                      FontFace face = FontFace::Regular);
    /// Adds a UI rectangle in pixels, optionally showing an image.
    void AddUiRect(PixelRect rect, glm::vec4 color, ImageId image = {});
    /// Adds UI text aligned inside a pixel rectangle (wrapped to its width if asked).
    void AddUiText(std::string_view text, PixelRect rect, float pixelSize, glm::vec4 color,
                   TextAlign align = TextAlign::Left,
                   VerticalAlign verticalAlign = VerticalAlign::Top, bool wrap = false,
                   FontFace face = FontFace::Regular);
    /// Adds UI text aligned around a pixel position.
    void AddUiText(std::string_view text, glm::vec2 position, float pixelSize, glm::vec4 color,
                   TextAlign align = TextAlign::Left,
                   VerticalAlign verticalAlign = VerticalAlign::Top,
                   FontFace face = FontFace::Regular);
};

// ---------------------------------------------------------------------------------------------
// Camera helpers
// ---------------------------------------------------------------------------------------------

/// Where a world point lands on screen: x, y in pixels (top-left origin, y down) and z the
/// distance in front of the camera along its view axis (metres; <= 0 means behind it).
glm::vec3 WorldToScreen(const RenderCamera& camera, glm::vec3 world, glm::ivec2 pixelSize);

}  // namespace em
