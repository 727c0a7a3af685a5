#include "platform/render/scene_renderer.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/particles/particle_world.h"
#include "platform/render/camera.h"
#include "platform/render/image_library.h"
#include "platform/render/render_backend.h"
#include "platform/render/render_registry.h"
#include "platform/render/renderers.h"

namespace em {

SceneRenderer::~SceneRenderer() {
    for (auto& [key, entry] : uploaded_)
        backend_->DestroyMesh(entry.second);
}

MeshId SceneRenderer::Upload(const std::shared_ptr<const MeshData>& data) {
    auto it = uploaded_.find(data.get());
    if (it != uploaded_.end()) return it->second.second;
    const MeshId id = backend_->CreateMesh(*data);
    uploaded_.emplace(data.get(), std::make_pair(data, id));
    return id;
}

void SceneRenderer::ReleaseUnused() {
    // Once only this cache holds a mesh, no renderer can draw it again.
    for (auto it = uploaded_.begin(); it != uploaded_.end();) {
        if (it->second.first.use_count() == 1) {
            backend_->DestroyMesh(it->second.second);
            it = uploaded_.erase(it);
        } else {
            ++it;
        }
    }
}

void SceneRenderer::Build(RenderFrame& frame, glm::ivec2 pixelSize) {
    frame.Clear();
    if (++framesSinceSweep_ >= 120) {  // every two seconds is soon enough to free GPU meshes
        framesSinceSweep_ = 0;
        ReleaseUnused();
    }
    RenderRegistry& reg = Renderables();
    if (Camera* cam = Camera::Main()) {
        frame.camera.view = cam->ViewMatrix();
        frame.camera.projection = cam->ProjectionMatrix();
        frame.camera.position = cam->GetTransform().Position();
        frame.camera.clearColor = ToVec4(cam->backgroundColor);
    }
    (void)pixelSize;
    if (!reg.lightings.empty()) {
        const SceneLighting& l = *reg.lightings.front();
        frame.light.direction = l.GetTransform().Forward();
        frame.light.color = ToVec3(l.sunColor);
        frame.light.intensity = l.sunIntensity;
        frame.ambient = ToVec3(l.ambient);
        frame.fog.enabled = l.fog;
        frame.fog.color = ToVec3(l.fogColor);
        frame.fog.start = l.fogStart;
        frame.fog.end = l.fogEnd;
    }
    for (MeshRenderer* m : reg.meshes) {
        if (!m->visible) continue;
        MeshDraw d;
        d.mesh = m->meshData         ? Upload(m->meshData)
                 : m->mesh.IsValid() ? m->mesh
                                     : PrimitiveMeshId(m->primitive);
        d.model = m->GetTransform().LocalToWorld();
        const Material& mat = m->GetMaterial();
        d.baseColor = ToVec4(mat.baseColor);
        d.emission = ToVec4(mat.emission);
        d.transparent = mat.transparent;
        if (auto* s = dynamic_cast<SkinnedMeshRenderer*>(m)) {
            for (size_t i = 0; i < d.blendWeights.size(); ++i)
                d.blendWeights[i] = s->Weights()[i] / 100.0f;
        }
        frame.meshes.push_back(d);
    }
    for (SpriteRenderer* s : reg.sprites) {
        SpriteDraw d;
        const Transform& t = s->GetTransform();
        d.position = t.Position();
        const glm::vec3 scale = t.LossyScale();
        d.size = s->size * glm::vec2(scale.x, scale.y);
        d.color = ToVec4(s->color);
        d.image = s->image.IsValid() ? s->image : ImageLibrary::Resolve(s->sprite);
        d.faceCamera = s->faceCamera;
        d.right = t.Right();
        d.up = t.Up();
        frame.sprites.push_back(d);
    }
    for (LineRenderer* l : reg.lines) {
        if (l->points.size() < 2) continue;
        if (l->useWorldSpace) {
            frame.AddLine(l->points, l->width, ToVec4(l->startColor), ToVec4(l->endColor));
        } else {
            const size_t first = frame.linePoints.size();
            for (const glm::vec3& p : l->points)
                frame.linePoints.push_back(l->GetTransform().TransformPoint(p));
            frame.lines.push_back({static_cast<uint32_t>(first),
                                   static_cast<uint32_t>(l->points.size()), l->width,
                                   ToVec4(l->startColor), ToVec4(l->endColor)});
        }
    }
    if (const ParticleWorld* particles = ParticleWorld::Current())
        particles->AppendDraws(frame.particles);
    for (TextLabel* t : reg.labels) {
        if (t->text.empty()) continue;
        // The label faces the camera, so only the scale across the screen counts: the mean of
        // x and y, which a uniform pulse of the label (or of its parent) changes as expected.
        const glm::vec3 scale = t->GetTransform().LossyScale();
        const float size = t->size * 0.5f * (std::abs(scale.x) + std::abs(scale.y));
        if (!(size > 0.0f)) continue;
        frame.AddWorldText(t->text, t->GetTransform().Position(), size, ToVec4(t->color), t->align,
                           VerticalAlign::Middle, t->font);
    }
}

}  // namespace em
