#pragma once
// What the scene shows, as components: meshes with materials, sprites, lines and labels in the
// world. They hold data only; the scene renderer turns the running ones into the frame's draw
// list, so a headless run keeps the same objects and costs no drawing.

#include <array>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/animation_curve.h"
#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/render/gradient.h"
#include "platform/render/mesh_data.h"
#include "platform/render/render_types.h"

namespace em {

template <class T>
class TypeBuilder;

/// A material's colours by property name; "_BaseColor" is the lit surface colour and
/// "_EmissionColor" the glow added after lighting. Other names are kept for tweens and clips.
struct Material {
    static void Reflect(TypeBuilder<Material>& t);
    std::string name;
    Color baseColor{1, 1, 1, 1};
    Color emission{0, 0, 0, 1};
    /// Blended with what is behind, using the base colour's alpha; drawn after every opaque
    /// surface, far to near.
    bool transparent = false;
    /// Added to what is behind (glows, sparks): light only, never darkens, needs no sorting.
    /// Wins over `transparent`.
    bool additive = false;

    /// The named colour; black for a name the material has never had.
    Color GetColor(std::string_view property) const;
    void SetColor(std::string_view property, const Color& c);
    bool HasColor(std::string_view property) const;

  private:
    std::vector<std::pair<std::string, Color>> extra_;
};

class MeshAsset;
class MaterialAsset;

/// Draws a mesh (a mesh asset, a primitive, or one made at run time) with its materials: the
/// mesh's sub-mesh i is drawn with material slot i (slots past the last use the last one).
/// Slot i is `sharedMaterials[i]` when that names an asset, else `materials[i]`.
class MeshRenderer : public Component {
  public:
    static void Reflect(TypeBuilder<MeshRenderer>& t);
    /// A mesh asset from content; wins over `meshData`, `mesh` and `primitive`.
    MeshAsset* meshAsset = nullptr;
    Primitive primitive = Primitive::Box;
    /// A mesh made at run time (track ribbons); overrides `primitive` when valid.
    MeshId mesh;
    /// Geometry made by game code (a track ribbon); the scene renderer uploads it once and
    /// draws it instead of `primitive`. Shared so clones draw the same mesh.
    std::shared_ptr<const MeshData> meshData;
    /// This renderer's own materials, one per slot.
    std::vector<Material> materials{Material{}};
    /// Material assets shared with other renderers; a non-null entry takes its slot over from
    /// `materials`, so changing it (here or on the asset) recolours every renderer using it.
    std::vector<MaterialAsset*> sharedMaterials;
    /// Off hides the mesh without disabling the component.
    bool visible = true;
    /// The mesh casts a shadow in the sun (opaque materials only); off for ground and track,
    /// which have nothing under them to shade.
    bool castShadows = true;

    /// Number of material slots: the longer of the two lists, at least 1.
    int MaterialCount() const;
    /// Slot `index` for changing: the shared asset's material when the slot names one, else
    /// this renderer's own (made, white, if the list is shorter).
    Material& GetMaterial(int index = 0);
    /// Slot `index` for drawing; past the last slot, the last one.
    const Material& MaterialAt(int index) const;
    void OnEnable() override;
    void OnDisable() override;
};

/// A mesh whose blend shapes (morph targets) are weighted, 0..100 per shape.
class SkinnedMeshRenderer : public MeshRenderer {
  public:
    static void Reflect(TypeBuilder<SkinnedMeshRenderer>& t);
    void SetBlendShapeWeight(int index, float weight);
    float GetBlendShapeWeight(int index) const;
    const std::array<float, kMaxBlendShapes>& Weights() const { return weights_; }

  private:
    std::array<float, kMaxBlendShapes> weights_{};
};

/// A coloured rectangle in the world, facing the camera unless told otherwise.
class SpriteRenderer : public Component {
  public:
    static void Reflect(TypeBuilder<SpriteRenderer>& t);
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

/// A polyline drawn as a camera-facing strip, coloured by a gradient and shaped by a width
/// curve along its length (0 at the first point, 1 at the last).
///
/// The colour at t is the gradient's, with its two ends moved to `startColor` and `endColor`
/// (the change spread linearly along the line): set a gradient with SetColorGradient, then tween
/// the start and end colours to fade it. Without gradient keys the line blends startColor to
/// endColor. A line that wakes with gradient keys takes its start and end colours from them.
class LineRenderer : public Component {
  public:
    static void Reflect(TypeBuilder<LineRenderer>& t);
    /// Points in world space, or in this object's space when useWorldSpace is off.
    std::vector<glm::vec3> points;
    bool useWorldSpace = true;
    /// Width in metres; multiplied by widthCurve where it has keys.
    float width = 0.1f;
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 1};
    /// Colour keys along the line (several allowed).
    Gradient colorGradient;
    /// Width multiplier along the line (time 0..1); empty for a constant width.
    AnimationCurve widthCurve;

    void SetPosition(int index, const glm::vec3& p);
    void SetPositionCount(int count);
    /// Sets the gradient and moves startColor and endColor to its ends.
    void SetColorGradient(const Gradient& gradient);
    /// The colour drawn at t (0..1 along the length).
    Color ColorAt(float t) const;
    /// The width drawn at t, metres.
    float WidthAt(float t) const;
    void OnWake() override;
    void OnEnable() override;
    void OnDisable() override;
};

/// Keeps the last `maxPoints` positions of its object in the line renderer on the same object
/// (a trail behind a moving finger or runner): while emitting, a point is added whenever the
/// object has moved `minDistance` from the last one, and the oldest points fall off the start.
class LineTrail : public Component {
  public:
    static void Reflect(TypeBuilder<LineTrail>& t);
    /// Most points kept (at least 2).
    int maxPoints = 10;
    /// Metres the object must move before a new point is recorded.
    float minDistance = 0.05f;
    /// Off stops recording; the line keeps its points.
    bool emitting = true;

    /// Appends a point (world space), dropping the oldest beyond maxPoints.
    void AddPoint(const glm::vec3& point);
    /// Removes every point.
    void Clear();
    /// Points currently kept.
    int PointCount() const;
    void OnWake() override;
    void OnLateFrame() override;

  private:
    LineRenderer* line_ = nullptr;
};

/// A text label floating in the world at this object's position, facing the camera.
class TextLabel : public Component {
  public:
    static void Reflect(TypeBuilder<TextLabel>& t);
    std::string text;
    /// Font size in world units.
    float size = 0.5f;
    Color color{1, 1, 1, 1};
    TextAlign align = TextAlign::Center;
    /// Body text or the display face (gate values, big numbers).
    FontFace font = FontFace::Regular;
    /// Largest drawn size (em) as a share of the screen height (0.08: never taller than 8 %
    /// of the screen, however close the camera comes); 0: no limit, the size is in metres only.
    float maxScreenHeight = 0.0f;
    /// Stays inside the screen (near its edge) while it would be cut off by it, so a count
    /// beside the camera's view is still read whole; only while 2 m or more in front.
    bool keepOnScreen = false;
    void SetText(std::string t) { text = std::move(t); }
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace em
