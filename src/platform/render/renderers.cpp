/*
 * Implements the components that put meshes, sprites, lines and labels into the picture, along
 * with the materials they use. Each renderer enters itself in the current engine's RenderRegistry
 * when enabled and leaves it when disabled; the registry holds raw pointers, so the two calls must
 * stay paired. LineTrail stores no points of its own but writes into the LineRenderer on the same
 * object. The Reflect functions at the end register the fields and operations available by name.
 */
#include "platform/render/renderers.h"

#include "platform/content/codec.h"
#include "platform/content/reflection.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/render_assets.h"
#include "platform/render/render_registry.h"

namespace em {

// ---------------------------------------------------------------------------------------------
// Material
// ---------------------------------------------------------------------------------------------

Color Material::GetColor(std::string_view property) const {
    // Both names reach the same baseColor field, so a colour set under one is read back under the
    // other.
    if (property == "_BaseColor" || property == "_Color") return baseColor;
    if (property == "_EmissionColor") return emission;
    for (const auto& [name, c] : extra_)
        if (name == property) return c;
    // An unknown name reads as opaque black, the same as a stored black; HasColor tells them
    // apart.
    return Color{0, 0, 0, 1};
}

void Material::SetColor(std::string_view property, const Color& c) {
    if (property == "_BaseColor" || property == "_Color") {
        baseColor = c;
        return;
    }
    if (property == "_EmissionColor") {
        emission = c;
        return;
    }
    // Overwriting in place keeps one entry per name, which matters because GetColor returns the
    // first match.
    for (auto& [name, old] : extra_) {
        if (name == property) {
            old = c;
            return;
        }
    }
    extra_.emplace_back(std::string(property), c);
}

bool Material::HasColor(std::string_view property) const {
    // These names map to fields that exist in each material, so they count as present even if
    // never set.
    if (property == "_BaseColor" || property == "_Color" || property == "_EmissionColor")
        return true;
    return std::any_of(extra_.begin(), extra_.end(),
                       [&](const auto& e) { return e.first == property; });
}

// ---------------------------------------------------------------------------------------------
// Renderers
// ---------------------------------------------------------------------------------------------

int MeshRenderer::MaterialCount() const {
    // The minimum of 1 gives a renderer without materials one slot, and keeps the upper bound of
    // the clamp in MaterialAt from dropping below 0. Two own and three shared materials make 3
    // slots.
    return static_cast<int>(std::max<size_t>({materials.size(), sharedMaterials.size(), 1}));
}

// Gives write access to a slot. A non-null shared material wins, and editing it affects every user
// of that material. Otherwise the own list grows to reach the index: asking for 2 on an empty list
// creates slots 0 to 2, which also raises MaterialCount. Treat references from earlier calls as
// possibly stale after such growth. Negative indices mean slot 0.
Material& MeshRenderer::GetMaterial(int index) {
    const size_t i = static_cast<size_t>(std::max(index, 0));
    if (i < sharedMaterials.size() && sharedMaterials[i]) return *sharedMaterials[i];
    if (materials.size() <= i) materials.resize(i + 1);
    return materials[i];
}

// The read-only lookup: it clamps the index and never adds a slot, unlike GetMaterial. With shared
// {A, null} and own {X}, slot 0 gives A and slot 1 falls back to X.
const Material& MeshRenderer::MaterialAt(int index) const {
    // Static so that the returned reference outlives the call.
    static const Material kDefault;
    const size_t i = static_cast<size_t>(std::clamp(index, 0, MaterialCount() - 1));
    if (i < sharedMaterials.size() && sharedMaterials[i]) return *sharedMaterials[i];
    if (i < materials.size()) return materials[i];
    // A slot only the shared list reaches, left null there: fall back to the last own one.
    return materials.empty() ? kDefault : materials.back();
}

// Add does not look for duplicates and Remove erases a single entry, so enabling twice without a
// disable between would leave a pointer behind. Renderables throws when no engine exists.
void MeshRenderer::OnEnable() {
    RenderRegistry::Add(Renderables().meshes, this);
}
void MeshRenderer::OnDisable() {
    RenderRegistry::Remove(Renderables().meshes, this);
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    // An index outside the fixed weight array is ignored here and reads as 0 in the getter. The
    // weight itself is stored unclamped.
    if (index < 0 || index >= kMaxBlendShapes) return;
    weights_[static_cast<size_t>(index)] = weight;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    if (index < 0 || index >= kMaxBlendShapes) return 0.0f;
    return weights_[static_cast<size_t>(index)];
}

void SpriteRenderer::OnEnable() {
    RenderRegistry::Add(Renderables().sprites, this);
}
void SpriteRenderer::OnDisable() {
    RenderRegistry::Remove(Renderables().sprites, this);
}

void LineRenderer::SetPosition(int index, const glm::vec3& p) {
    // Never grows the list: call SetPositionCount first, or the point is silently dropped.
    if (index >= 0 && index < static_cast<int>(points.size()))
        points[static_cast<size_t>(index)] = p;
}
void LineRenderer::SetPositionCount(int count) {
    // A negative count empties the line; shrinking drops points from the end.
    points.resize(static_cast<size_t>(std::max(count, 0)));
}
void LineRenderer::SetColorGradient(const Gradient& gradient) {
    colorGradient = gradient;
    // An empty gradient leaves the end colours alone, and ColorAt then blends between those two.
    // Otherwise they are synchronised with the gradient, so that ColorAt starts with no shift.
    if (gradient.keys.empty()) return;
    startColor = gradient.Evaluate(0.0f);
    endColor = gradient.Evaluate(1.0f);
}

// Changing startColor or endColor after the gradient was set tints the line instead of being
// ignored: each end's difference from the gradient is blended along the length. If a channel runs
// from 0.2 to 0.6 and startColor is changed to 0.4, the shifts are 0.2 and 0; where the gradient
// gives 0.5 at t = 0.5, the result is 0.6.
Color LineRenderer::ColorAt(float t) const {
    t = std::clamp(t, 0.0f, 1.0f);
    if (colorGradient.keys.empty())
        return ToColor(glm::mix(ToVec4(startColor), ToVec4(endColor), t));
    const glm::vec4 startShift = ToVec4(startColor) - ToVec4(colorGradient.Evaluate(0.0f));
    const glm::vec4 endShift = ToVec4(endColor) - ToVec4(colorGradient.Evaluate(1.0f));
    const glm::vec4 c = ToVec4(colorGradient.Evaluate(t)) + glm::mix(startShift, endShift, t);
    // Gradient plus shift can leave the 0..1 range.
    return ToColor(glm::clamp(c, glm::vec4(0.0f), glm::vec4(1.0f)));
}

float LineRenderer::WidthAt(float t) const {
    if (widthCurve.Keys().empty()) return width;
    // The curve scales width rather than replacing it: width 0.2 with a curve value of 0.5 gives
    // 0.1. Curve values that would make the strip negative are cut to 0.
    return std::max(0.0f, width * widthCurve.Evaluate(std::clamp(t, 0.0f, 1.0f)));
}

void LineRenderer::OnWake() {
    // A gradient assigned directly to the field has not passed through SetColorGradient. Without
    // this, ColorAt would take the unrelated end colours for deliberate shifts. Any start and end
    // colours set beforehand are overwritten when the gradient has keys.
    if (!colorGradient.keys.empty()) SetColorGradient(colorGradient);
}

void LineRenderer::OnEnable() {
    RenderRegistry::Add(Renderables().lines, this);
}
void LineRenderer::OnDisable() {
    RenderRegistry::Remove(Renderables().lines, this);
}

// Appends regardless of emitting and minDistance, which only OnLateFrame checks.
void LineTrail::AddPoint(const glm::vec3& point) {
    // Looked up on demand so that points can be added before OnWake has run.
    if (!line_) line_ = GetGameObject().GetComponent<LineRenderer>();
    if (!line_) return;
    std::vector<glm::vec3>& points = line_->points;
    points.push_back(point);
    // At least two points are kept whatever maxPoints says, since a line with fewer draws nothing.
    const size_t most = static_cast<size_t>(std::max(maxPoints, 2));
    // Drops the oldest points from the front. Usually that is one, but lowering maxPoints from 10
    // to 4 on a full trail removes 7 at the next add.
    if (points.size() > most)
        points.erase(points.begin(),
                     points.begin() + static_cast<std::ptrdiff_t>(points.size() - most));
}

void LineTrail::Clear() {
    if (line_) line_->points.clear();
}

int LineTrail::PointCount() const {
    return line_ ? static_cast<int>(line_->points.size()) : 0;
}

void LineTrail::OnWake() {
    line_ = GetGameObject().GetComponent<LineRenderer>();
    // Warned about here once; the other methods accept a null line_ and do nothing or return 0.
    if (!line_)
        Log::Warning("LineTrail on '" + std::string(GetGameObject().Name()) +
                         "' has no LineRenderer beside it; it records nothing",
                     this);
    else
        line_->useWorldSpace = true;  // the trail stays where it was drawn as the object moves
}

void LineTrail::OnLateFrame() {
    if (!emitting || !line_) return;
    const glm::vec3 here = GetTransform().Position();
    // Measures the straight distance from the last recorded point, so slow movement accumulates
    // over frames until it reaches minDistance. An empty trail records its first point at once,
    // and a minDistance of 0 records one every frame.
    if (line_->points.empty() || glm::distance(line_->points.back(), here) >= minDistance)
        AddPoint(here);
}

void TextLabel::OnEnable() {
    RenderRegistry::Add(Renderables().labels, this);
}
void TextLabel::OnDisable() {
    RenderRegistry::Remove(Renderables().labels, this);
}

// Colours held in extra_ are not registered, so reflection sees only the two built-in ones.
void Material::Reflect(TypeBuilder<Material>& t) {
    t.Field("name", &Material::name)
        .Field("baseColor", &Material::baseColor)
        .Field("emission", &Material::emission)
        .Field("transparent", &Material::transparent)
        .Field("additive", &Material::additive);
}

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t) {
    t.Field("meshAsset", &MeshRenderer::meshAsset)
        .Field("primitive", &MeshRenderer::primitive)
        .Field("materials", &MeshRenderer::materials)
        .Field("sharedMaterials", &MeshRenderer::sharedMaterials)
        .Field("visible", &MeshRenderer::visible)
        .Field("castShadows", &MeshRenderer::castShadows);
}

void SkinnedMeshRenderer::Reflect(TypeBuilder<SkinnedMeshRenderer>& t) {
    // Brings in the mesh renderer's fields; the blend shape weights are not registered.
    t.Base<MeshRenderer>();
}

void SpriteRenderer::Reflect(TypeBuilder<SpriteRenderer>& t) {
    t.Field("color", &SpriteRenderer::color)
        .Field("size", &SpriteRenderer::size)
        .Field("faceCamera", &SpriteRenderer::faceCamera)
        .Field("sprite", &SpriteRenderer::sprite);
}

void LineRenderer::Reflect(TypeBuilder<LineRenderer>& t) {
    t.Field("points", &LineRenderer::points)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace)
        .Field("width", &LineRenderer::width)
        .Field("startColor", &LineRenderer::startColor)
        .Field("endColor", &LineRenderer::endColor)
        .Field("colorGradient", &LineRenderer::colorGradient)
        .Field("widthCurve", &LineRenderer::widthCurve);
}

void LineTrail::Reflect(TypeBuilder<LineTrail>& t) {
    // The range admits 0, but AddPoint still keeps two points.
    t.Field("maxPoints", &LineTrail::maxPoints, {0, 10000})
        .Field("minDistance", &LineTrail::minDistance)
        .Field("emitting", &LineTrail::emitting)
        .Operation("Clear", &LineTrail::Clear);
}

void TextLabel::Reflect(TypeBuilder<TextLabel>& t) {
    t.Field("text", &TextLabel::text)
        .Field("size", &TextLabel::size)
        .Field("color", &TextLabel::color)
        .Field("align", &TextLabel::align)
        .Field("font", &TextLabel::font)
        .Field("maxScreenHeight", &TextLabel::maxScreenHeight, {0.0f, 1.0f})
        .Field("keepOnScreen", &TextLabel::keepOnScreen)
        .Operation("SetText", &TextLabel::SetText);
}

}  // namespace em
