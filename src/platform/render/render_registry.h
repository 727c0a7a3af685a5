#pragma once
// The running renderers and cameras of the current engine, kept in enable order so the scene
// renderer walks only what is shown (not every object of the scene).

#include <algorithm>
#include <vector>

#include "platform/core/current_instance.h"

namespace em {

class MeshRenderer;
class SpriteRenderer;
class LineRenderer;
class TextLabel;
class Camera;
class SceneLighting;
struct ParticleDraw;

struct RenderRegistry {
    std::vector<MeshRenderer*> meshes;
    std::vector<SpriteRenderer*> sprites;
    std::vector<LineRenderer*> lines;
    std::vector<TextLabel*> labels;
    std::vector<Camera*> cameras;
    std::vector<SceneLighting*> lightings;

    template <class T>
    static void Add(std::vector<T*>& list, T* item) {
        list.push_back(item);
    }
    template <class T>
    static void Remove(std::vector<T*>& list, T* item) {
        auto it = std::find(list.begin(), list.end(), item);
        if (it != list.end()) list.erase(it);
    }
};

/// What adds particles to each drawn frame: the particle world, which sits above render and
/// makes itself the CurrentInstance<ParticleDrawSource> while it lives.
class ParticleDrawSource {
  public:
    /// Appends one draw per live particle, world space; `out` is not cleared.
    virtual void AppendDraws(std::vector<ParticleDraw>& out) const = 0;

  protected:
    ~ParticleDrawSource() = default;
};

/// The current engine's registry (the engine installs its own as the CurrentInstance); throws
/// logic_error when no engine exists.
inline RenderRegistry& Renderables() {
    return CurrentInstance<RenderRegistry>::Require("Renderables");
}

}  // namespace em
