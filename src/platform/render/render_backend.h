#pragma once
// The renderer seen from the game: a place that holds meshes and images and draws a
// RenderFrame. The GL backend lives with the window; NullRenderBackend serves headless runs.

#include <cstdint>
#include <span>
#include <string>

#include <glm/vec2.hpp>

#include "platform/render/font.h"
#include "platform/render/mesh_data.h"
#include "platform/render/mesh_passes.h"
#include "platform/render/render_frame.h"
#include "platform/render/render_types.h"

namespace em {

/// What the last Render cost, for benchmarks and batching checks. The null backend counts the
/// mesh part of each pass only (it lays out no quads).
struct RenderStats {
    /// GPU draw calls issued (0 for the null backend).
    int drawCalls = 0;
    /// MeshDraw entries drawn.
    int meshDraws = 0;
    /// Instanced groups those meshes were drawn in.
    int meshBatches = 0;
    /// Camera-facing and UI quads: sprites, particles, line segments, glyphs, rectangles.
    int quads = 0;
    /// The sun's shadow map: its casters.
    PassStats shadow;
    /// The 3D pass: meshes, sky and the world's flat items (sprites, lines, labels, particles).
    PassStats scene;
    /// The anti-aliasing filter and the labels drawn after it.
    PassStats post;
    /// The UI in pixels.
    PassStats ui;
    /// Mesh draws left out because they lie outside the camera's view or the shadow map's box.
    int culledFromView = 0;
    int culledFromShadow = 0;
};

/// Holds GPU resources and draws frames. Ids it hands out stay valid until destroyed or the
/// backend goes; using a stale id logs once and draws nothing. Primitive ids
/// (PrimitiveMeshId) are valid from the start and cannot be destroyed.
class RenderBackend {
  public:
    /// Frees every mesh and image the backend holds.
    virtual ~RenderBackend() = default;

    /// Copies a mesh to the backend. An invalid mesh (see ValidateMesh) is logged and gets
    /// the invalid id MeshId{}, which draws nothing.
    virtual MeshId CreateMesh(const MeshData& mesh) = 0;
    /// Replaces a mesh's geometry (a growing track ribbon). False, logged, for an unknown id
    /// or an invalid mesh; the old geometry then stays.
    virtual bool UpdateMesh(MeshId id, const MeshData& mesh) = 0;
    /// Frees a mesh; unknown ids and primitives are logged and ignored.
    virtual void DestroyMesh(MeshId id) = 0;

    /// Copies an RGBA8 image (row 0 at the top, width*height*4 bytes). Wrong sizes are logged
    /// and get ImageId{}.
    virtual ImageId CreateImage(int width, int height, std::span<const uint8_t> rgba) = 0;
    /// Frees an image; unknown ids are logged and ignored.
    virtual void DestroyImage(ImageId id) = 0;

    /// Draws a frame into the back buffer: 3D pass, then the UI in order.
    virtual void Render(const RenderFrame& frame) = 0;
    /// Size of what Render draws into, pixels (the UI's coordinate range).
    virtual glm::ivec2 PixelSize() const = 0;
    /// Writes the last rendered frame as a PNG; call after Render and before presenting.
    /// False when there is no frame to read or the file cannot be written: why goes to `error`
    /// when given, else to the log.
    virtual bool Screenshot(const std::string& pngPath, std::string* error = nullptr) = 0;
    /// Cost of the last Render.
    virtual RenderStats Stats() const = 0;
    /// The UI font, for measuring text exactly as it will be drawn.
    virtual const Font& TextFont() const = 0;
};

}  // namespace em
