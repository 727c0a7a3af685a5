#pragma once
// Turns the running renderers of the scene into the frame's draw list, seen from the main
// camera, and hands it to a render backend. The UI is added by the UI layer afterwards.

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/render/render_frame.h"

namespace em {

class RenderBackend;
class LineRenderer;

class SceneRenderer {
  public:
    /// Meshes made by game code are uploaded to `backend` the first time they are seen.
    explicit SceneRenderer(RenderBackend& backend) : backend_(&backend) {}
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;
    /// Fills `frame` (cleared first) from the scene; `pixelSize` is the drawable.
    void Build(RenderFrame& frame, glm::ivec2 pixelSize);

  private:
    MeshId Upload(const std::shared_ptr<const MeshData>& data);
    void AddLine(RenderFrame& frame, const LineRenderer& line);
    void ReleaseUnused();

    RenderBackend* backend_;
    std::unordered_map<const MeshData*, std::pair<std::shared_ptr<const MeshData>, MeshId>>
        uploaded_;
    int framesSinceSweep_ = 0;
    // Scratch for styled lines, reused so a warm frame does not allocate.
    std::vector<glm::vec3> linePoints_;
    std::vector<glm::vec3> splitPoints_;
    std::vector<glm::vec4> lineColors_;
    std::vector<float> lineWidths_;
    std::vector<float> keyTimes_;
};

}  // namespace em
