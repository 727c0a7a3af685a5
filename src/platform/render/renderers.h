#pragma once
// What the scene shows, as components: meshes with materials, sprites, lines and labels in the
// world. They hold data only; the scene renderer turns the running ones into the frame's draw
// list, so a headless run keeps the same objects and costs no drawing.

#include <array>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/render/mesh_data.h"
#include "platform/render/render_types.h"

namespace em {

/// A material's colours by property name; "_BaseColor" is the lit surface colour and
/// "_EmissionColor" the glow added after lighting. Other names are kept for tweens and clips.
struct Material {
    std::string name;
    Color baseColor{1, 1, 1, 1};
    Color emission{0, 0, 0, 1};
    /// Blended with what is behind, using the base colour's alpha.
    bool transparent = false;

    /// The named colour; black for a name the material has never had.
    Color GetColor(std::string_view property) const;
    void SetColor(std::string_view property, const Color& c);
    bool HasColor(std::string_view property) const;

  private:
    std::vector<std::pair<std::string, Color>> extra_;
};

/// Draws a mesh (a primitive, or one made at run time) with its materials; the first material
/// colours the whole mesh.
class MeshRenderer : public Component {
  public:
    Primitive primitive = Primitive::Box;
    /// A mesh made at run time (track ribbons); overrides `primitive` when valid.
    MeshId mesh;
    /// Geometry made by game code (a track ribbon); the scene renderer uploads it once and
    /// draws it instead of `primitive`. Shared so clones draw the same mesh.
    std::shared_ptr<const MeshData> meshData;
    std::vector<Material> materials{Material{}};
    /// Off hides the mesh without disabling the component.
    bool visible = true;

    /// The first material, made if the list is empty.
    Material& GetMaterial();
    void OnEnable() override;
    void OnDisable() override;
};

/// A mesh whose blend shapes (morph targets) are weighted, 0..100 per shape.
class SkinnedMeshRenderer : public MeshRenderer {
  public:
    void SetBlendShapeWeight(int index, float weight);
    float GetBlendShapeWeight(int index) const;
    const std::array<float, kMaxBlendShapes>& Weights() const { return weights_; }

  private:
    std::array<float, kMaxBlendShapes> weights_{};
};

/// A coloured rectangle in the world, facing the camera unless told otherwise.
class SpriteRenderer : public Component {
  public:
    Color color{1, 1, 1, 1};
    /// Picture shown, by its name under content/images ("fx/glow"); empty: a plain rectangle.
    std::string sprite;
    /// The picture drawn when set by code; otherwise `sprite` is looked up.
    ImageId image;
    /// Width and height in local units (scaled by the object).
    glm::vec2 size{1.0f};
    bool faceCamera = true;
    void OnEnable() override;
    void OnDisable() override;
};

/// A polyline drawn as a camera-facing strip.
class LineRenderer : public Component {
  public:
    /// Points in world space, or in this object's space when useWorldSpace is off.
    std::vector<glm::vec3> points;
    bool useWorldSpace = true;
    float width = 0.1f;
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 1};
    void SetPosition(int index, const glm::vec3& p);
    void SetPositionCount(int count);
    void OnEnable() override;
    void OnDisable() override;
};

/// A text label floating in the world at this object's position, facing the camera.
class TextLabel : public Component {
  public:
    std::string text;
    /// Font size in world units.
    float size = 0.5f;
    Color color{1, 1, 1, 1};
    TextAlign align = TextAlign::Center;
    /// Body text or the display face (gate values, big numbers).
    FontFace font = FontFace::Regular;
    void SetText(std::string t) { text = std::move(t); }
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace em
