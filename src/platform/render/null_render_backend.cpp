/*
 * Keeps the bookkeeping of a renderer without its pixels: ids come from counters, live ones sit in
 * sets, and mesh data is reduced to what the pass planner remembers. Creating, updating and
 * destroying a mesh must change the id set and the planner together, because Render takes its
 * culling and triangle counts from the planner alone.
 */
#include "platform/render/null_render_backend.h"

#include <spdlog/spdlog.h>

#include "platform/render/shadow_fit.h"

namespace em {

NullRenderBackend::NullRenderBackend(glm::ivec2 pixelSize, const std::string& fontPath)
    : pixelSize_(pixelSize) {
    std::string error;
    font_ = Font::Load(fontPath, Font::Bake::MetricsOnly, &error);
    // A failed load does not stop construction.
    if (!font_.IsLoaded()) spdlog::warn("{}; text is measured with estimates", error);
}

MeshId NullRenderBackend::CreateMesh(const MeshData& mesh) {
    // Checked before an id is taken, so a rejected mesh uses up no number and leaves the planner
    // untouched.
    if (const std::string why = ValidateMesh(mesh); !why.empty()) {
        spdlog::error("CreateMesh: {}", why);
        return {};
    }
    meshes_.insert(nextMesh_);
    passes_.SetMesh(MeshId{nextMesh_}, mesh);
    return MeshId{nextMesh_++};
}

bool NullRenderBackend::UpdateMesh(MeshId id, const MeshData& mesh) {
    // The set holds only ids given out by CreateMesh; the primitives the planner registers for
    // itself are not in it.
    if (!meshes_.contains(id.value)) {
        spdlog::warn("UpdateMesh: no mesh {}", id.value);
        return false;
    }
    // A rejected update leaves the earlier bounds and counts in force.
    if (const std::string why = ValidateMesh(mesh); !why.empty()) {
        spdlog::error("UpdateMesh {}: {}", id.value, why);
        return false;
    }
    passes_.SetMesh(id, mesh);
    return true;
}

void NullRenderBackend::DestroyMesh(MeshId id) {
    if (meshes_.erase(id.value) == 0) {
        spdlog::warn("DestroyMesh: no mesh {}", id.value);
        return;
    }
    passes_.ForgetMesh(id);
}

ImageId NullRenderBackend::CreateImage(int width, int height, std::span<const uint8_t> rgba) {
    // The sides are checked for being positive first, then widened before multiplying so that
    // large images do not overflow int. A 2x3 image needs 24 bytes.
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        spdlog::error("CreateImage: {}x{} needs {} bytes, got {}", width, height,
                      static_cast<long long>(width) * height * 4, rgba.size());
        return {};
    }
    images_.insert(nextImage_);
    return ImageId{nextImage_++};
}

void NullRenderBackend::DestroyImage(ImageId id) {
    if (images_.erase(id.value) == 0) spdlog::warn("DestroyImage: no image {}", id.value);
}

void NullRenderBackend::Render(const RenderFrame& frame) {
    ++frames_;
    const bool shadows = frame.picture.shadows && frame.light.intensity > 0.0f;
    ShadowFit fit;
    if (shadows) {
        fit = FitShadowToView(frame.camera, frame.light.direction, frame.picture.shadowDistance,
                              kShadowMapSize);
    }
    // Passing null skips the shadow pass and leaves its group range empty, so the shadow counts
    // below come out as 0.
    passes_.Plan(frame, shadows ? &fit.viewProjection : nullptr);
    stats_ = RenderStats{};
    stats_.shadow = passes_.Count(passes_.FirstShadow(), passes_.Groups().size());
    // Everything before the first shadow group belongs to the view: opaque, transparent and
    // additive.
    stats_.scene = passes_.Count(0, passes_.FirstShadow());
    stats_.meshBatches = stats_.scene.drawCalls;
    stats_.culledFromView = passes_.CulledFromView();
    stats_.culledFromShadow = passes_.CulledFromShadow();
}

bool NullRenderBackend::Screenshot(const std::string& pngPath, std::string* error) {
    const std::string why = pngPath + ": the headless renderer has no pixels";
    // The reason goes either to the caller or to the log, not to both.
    if (error)
        *error = why;
    else
        spdlog::warn("Screenshot {}", why);
    return false;
}

}  // namespace em
