/*
 * Rebuilds the frame's draw list from the components in the render registry. Build clears the
 * frame, copies the main camera and the first lighting into it, then appends meshes, sprites,
 * lines, particles and labels in that order. Geometry held as MeshData goes through Upload, which
 * keeps one GPU mesh per data object, and ReleaseUnused, run now and then from Build, destroys
 * those that nobody else holds. AddLine works in scratch vectors owned by the object, so one
 * SceneRenderer must not build two frames at once.
 */
#include "platform/render/scene_renderer.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/image_library.h"
#include "platform/render/render_assets.h"
#include "platform/render/render_backend.h"
#include "platform/render/render_registry.h"
#include "platform/render/renderers.h"

namespace em {

// The backend is not owned and must still be alive here. Ids that a renderer supplied in its
// `mesh` field are not in this cache, so they are left alone.
SceneRenderer::~SceneRenderer() {
    for (auto& [key, entry] : uploaded_)
        backend_->DestroyMesh(entry.second);
}

// The key is the address of the data, not its content: two equal meshes in separate objects are
// uploaded twice, and data altered in place would keep its first upload. The entry also holds the
// shared pointer, so the address cannot be reused by another mesh while the entry lives.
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
            // erase returns the next entry, so the iterator is advanced by hand only when nothing
            // was removed.
            it = uploaded_.erase(it);
        } else {
            ++it;
        }
    }
}

void SceneRenderer::AddLine(RenderFrame& frame, const LineRenderer& l) {
    if (l.points.size() < 2) return;
    const bool styled = !l.colorGradient.keys.empty() || !l.widthCurve.Keys().empty();
    if (!styled) {
        if (l.useWorldSpace) {
            frame.AddLine(l.points, l.width, ToVec4(l.startColor), ToVec4(l.endColor));
        } else {
            // The draw refers to its points by offset into the frame's shared list, so the offset
            // is taken before they are appended.
            const size_t first = frame.linePoints.size();
            for (const glm::vec3& p : l.points)
                frame.linePoints.push_back(l.GetTransform().TransformPoint(p));
            LineDraw draw;
            draw.firstPoint = static_cast<uint32_t>(first);
            draw.pointCount = static_cast<uint32_t>(l.points.size());
            draw.width = l.width;
            draw.startColor = ToVec4(l.startColor);
            draw.endColor = ToVec4(l.endColor);
            frame.lines.push_back(draw);
        }
        return;
    }
    linePoints_.clear();
    for (const glm::vec3& p : l.points)
        linePoints_.push_back(l.useWorldSpace ? p : l.GetTransform().TransformPoint(p));
    // Times along the line are shares of its length, measured after the transform, so a scaled
    // object still has its keys in the right places.
    float total = 0.0f;
    for (size_t i = 1; i < linePoints_.size(); ++i)
        total += glm::length(linePoints_[i] - linePoints_[i - 1]);
    // Colours and widths are blended between points, so a key that falls inside a segment gets
    // a point of its own: a three-key gradient on a two-point line still shows its middle.
    keyTimes_.clear();
    // Keys at 0 and 1 are left out because the end points are emitted anyway.
    for (const GradientKey& k : l.colorGradient.keys)
        if (k.time > 0.0f && k.time < 1.0f) keyTimes_.push_back(k.time);
    for (const Keyframe& k : l.widthCurve.Keys())
        if (k.time > 0.0f && k.time < 1.0f) keyTimes_.push_back(k.time);
    // Colour and width keys are merged into one rising list, which lets the walk below pass over
    // it once with a single index.
    std::sort(keyTimes_.begin(), keyTimes_.end());
    splitPoints_.clear();
    lineColors_.clear();
    lineWidths_.clear();
    const auto emit = [&](glm::vec3 p, float t) {
        splitPoints_.push_back(p);
        lineColors_.push_back(ToVec4(l.ColorAt(t)));
        lineWidths_.push_back(l.WidthAt(t));
    };
    float along = 0.0f;
    size_t nextKey = 0;
    for (size_t i = 0; i < linePoints_.size(); ++i) {
        // A line whose points all coincide has length 0; t then stays 0 instead of dividing by
        // zero.
        const float t = total > 0.0f ? along / total : 0.0f;
        emit(linePoints_[i], t);
        if (i + 1 == linePoints_.size()) break;
        const float step = glm::length(linePoints_[i + 1] - linePoints_[i]);
        const float tNext = total > 0.0f ? (along + step) / total : 1.0f;
        // A key that falls exactly on a point is skipped, since that point was just emitted with
        // the same t.
        while (nextKey < keyTimes_.size() && keyTimes_[nextKey] <= t)
            ++nextKey;
        for (; nextKey < keyTimes_.size() && keyTimes_[nextKey] < tNext; ++nextKey) {
            // Position of the key within this segment. With points at x = 0, 4 and 10, a key at
            // 0.7 lies in the second segment (0.4 to 1), so f = 0.3 / 0.6 = 0.5 and the new point
            // is at x = 7. The loop condition guarantees tNext > t here.
            const float f = (keyTimes_[nextKey] - t) / (tNext - t);
            emit(glm::mix(linePoints_[i], linePoints_[i + 1], f), keyTimes_[nextKey]);
        }
        along += step;
    }
    frame.AddStyledLine(splitPoints_, lineColors_, lineWidths_);
}

void SceneRenderer::Build(RenderFrame& frame, glm::ivec2 pixelSize) {
    frame.Clear();
    // The sweep runs before any draw is added, so this frame's list cannot name a mesh that it
    // destroys.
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
        frame.picture.depthTexture = cam->depthTextureMode == DepthTextureMode::Depth;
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
        frame.ambientGround = ToVec3(l.ambientGround);
        frame.sky.enabled = l.sky;
        frame.sky.zenith = ToVec3(l.skyZenith);
        frame.sky.horizon = ToVec3(l.skyHorizon);
        frame.sky.ground = ToVec3(l.skyGround);
        // With the sky on, its horizon colour replaces the fog colour set above, so distant
        // objects fade into the sky behind them.
        if (l.sky) frame.fog.color = frame.sky.horizon;
        PictureSettings& p = frame.picture;
        p.shadows = l.shadows;
        p.shadowDistance = l.shadowDistance;
        p.shadowStrength = l.shadowStrength;
        p.shadowSoftness = l.shadowSoftness;
        p.rim = l.rim;
        p.exposure = l.exposure;
        p.toneMapping = l.toneMapping;
        p.antiAliasing = l.antiAliasing;
    }
    for (MeshRenderer* m : reg.meshes) {
        if (!m->visible) continue;
        MeshDraw d;
        int subMeshes = 1;
        // The order of choice is asset, run-time data, ready mesh id, primitive. The last two are
        // drawn as a single sub-mesh.
        if (m->meshAsset) {
            const std::shared_ptr<const MeshData>& data = m->meshAsset->Mesh();
            d.mesh = Upload(data);
            subMeshes = data->SubMeshCount();
        } else if (m->meshData) {
            d.mesh = Upload(m->meshData);
            subMeshes = m->meshData->SubMeshCount();
        } else {
            d.mesh = m->mesh.IsValid() ? m->mesh : PrimitiveMeshId(m->primitive);
        }
        d.model = m->GetTransform().LocalToWorld();
        d.castShadows = m->castShadows;
        if (auto* s = dynamic_cast<SkinnedMeshRenderer*>(m)) {
            // Weights are set as 0..100 but drawn as 0..1, so 50 becomes 0.5.
            for (size_t i = 0; i < d.blendWeights.size(); ++i)
                d.blendWeights[i] = s->Weights()[i] / 100.0f;
        }
        // One draw per sub-mesh: the mesh, transform and weights in `d` are shared and just the
        // material fields and index change. With three sub-meshes and two slots, the third uses
        // the second slot's material.
        for (int sub = 0; sub < subMeshes; ++sub) {
            const Material& mat = m->MaterialAt(sub);
            d.baseColor = ToVec4(mat.baseColor);
            d.emission = ToVec4(mat.emission);
            d.transparent = mat.transparent;
            d.additive = mat.additive;
            d.subMesh = static_cast<uint8_t>(sub);
            frame.meshes.push_back(d);
        }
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
    for (LineRenderer* l : reg.lines)
        AddLine(frame, *l);
    if (const ParticleDrawSource* particles = CurrentInstance<ParticleDrawSource>::Get())
        particles->AppendDraws(frame.particles);
    for (TextLabel* t : reg.labels) {
        if (t->text.empty()) continue;
        // The label faces the camera, so only the scale across the screen counts: the mean of
        // x and y, which a uniform pulse of the label (or of its parent) changes as expected.
        const glm::vec3 scale = t->GetTransform().LossyScale();
        // A size of 0.5 with scale (2, 1) gives 0.5 * 0.5 * 3 = 0.75. Absolute values keep a
        // mirrored label from cancelling out.
        const float size = t->size * 0.5f * (std::abs(scale.x) + std::abs(scale.y));
        // Written as a negation so that a NaN size is skipped along with zero and negative ones.
        if (!(size > 0.0f)) continue;
        frame.AddWorldText(t->text, t->GetTransform().Position(), size, ToVec4(t->color), t->align,
                           VerticalAlign::Middle, t->font);
        // These settings go on the entry AddWorldText has just appended, so nothing may be added
        // in between.
        frame.worldTexts.back().maxScreenHeight = t->maxScreenHeight;
        frame.worldTexts.back().keepOnScreen = t->keepOnScreen;
    }
}

}  // namespace em
