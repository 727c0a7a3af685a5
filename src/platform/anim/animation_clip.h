#pragma once
// Animation clips: float curves bound to properties of an object tree (positions, rotations,
// scales, material colours, active flags, blend-shape weights, and on UI elements a graphic's
// colour, a group's alpha and a rectangle's layout) and events at times that call
// operations on the animated object. A clip is a data asset of its own file
// (content/data/**/Name.json) or written inline where it is used (a state, a clip player).
//
// A clip knows nothing of the objects it will move: paths are resolved when a player binds it
// (clip_sampler.h), so one clip animates any tree that has the children it names.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/callback_list.h"
#include "platform/content/data_asset.h"
#include "platform/core/animation_curve.h"

namespace em {

template <class T>
class TypeBuilder;

// ---------------------------------------------------------------------------------------------
// Curves
// ---------------------------------------------------------------------------------------------

/// The kinds of property a clip can drive.
enum class ClipProperty : uint8_t {
    LocalPosition,     // channel x/y/z, local units
    LocalEulerAngles,  // channel x/y/z, degrees (Z, then X, then Y as Transform)
    LocalScale,        // channel x/y/z
    Color,             // channel r/g/b/a (0..1) of the named colour of a MeshRenderer's material
    Active,            // the object's own active flag: a value above 0.5 is active
    BlendShape,        // weight 0..100 of blend shape `channel` of a SkinnedMeshRenderer
    GraphicColor,      // channel r/g/b/a (0..1) of a UI Graphic's colour (Image, Text)
    GroupAlpha,        // a CanvasGroup's alpha, 0..1
    AnchoredPosition,  // channel x/y of a RectTransform's anchoredPosition, parent units
    SizeDelta,         // channel x/y of a RectTransform's sizeDelta, parent units
    AnchorMin,         // channel x/y of a RectTransform's anchorMin, fractions of the parent
    AnchorMax,         // channel x/y of a RectTransform's anchorMax
};

/// One curve of a clip and the property it drives.
struct ClipCurve {
    /// Child names below the animated object, "/"-separated; "" or "." is the object itself.
    std::string path;
    /// Value over clip time (seconds).
    AnimationCurve curve;
    ClipProperty property = ClipProperty::LocalPosition;
    /// Axis 0..2 (x, y, z), colour channel 0..3 (r, g, b, a), or blend-shape index.
    uint8_t channel = 0;
    /// For ClipProperty::Color: the material colour's name ("_BaseColor", "_EmissionColor").
    std::string colorName;

    /// Sets property, channel and colour name from a property name as content writes it:
    /// "localPosition.x", "localEulerAngles.y", "localScale.z", "m_IsActive",
    /// "blendShape.2", the UI names "m_Color.r/g/b/a", "m_Alpha", "m_AnchoredPosition.x/y",
    /// "m_SizeDelta.x/y", "m_AnchorMin.x/y", "m_AnchorMax.x/y", or "<colour name>.r/g/b/a"
    /// such as "_BaseColor.a" (a material colour). False, changing nothing, for any other name.
    bool SetProperty(std::string_view name);
    /// The property name as content writes it ("_BaseColor.a").
    std::string PropertyName() const;
    /// The path names the animated object itself.
    bool TargetsRoot() const { return path.empty() || path == "."; }
};

/// The names SetProperty understands, for error messages.
std::string_view ClipPropertyHelp();

// ---------------------------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------------------------

/// A call at a time of the clip: `function` is an operation registered on a component of the
/// animated object (the first component that has one of that name is called).
struct AnimationEvent {
    /// Clip seconds, 0..length.
    float time = 0.0f;
    std::string function;
    /// Kind None, Bool, Int, Float or String. Numbers fill both `i` and `f` (and `b` = not 0),
    /// so an integer argument also reaches an operation taking a float.
    CallArg arg;

    /// An event without an argument, or with an int / float / string one.
    static AnimationEvent Make(float time, std::string function);
    static AnimationEvent Make(float time, std::string function, int arg);
    static AnimationEvent Make(float time, std::string function, float arg);
    static AnimationEvent Make(float time, std::string function, std::string arg);
};

/// Whether an operation taking `parameter` can be called with an event's argument: a parameter
/// taking nothing ignores the argument, a float takes an int, an event without an argument
/// passes the parameter's zero value. Object parameters are never fed by events.
bool EventArgFits(ArgKind parameter, const CallArg& arg);

// ---------------------------------------------------------------------------------------------
// Clips
// ---------------------------------------------------------------------------------------------

class AnimationClip : public DataAsset {
  public:
    static void Reflect(TypeBuilder<AnimationClip>& t);

    /// Seconds of one pass; 0 means "up to the last key of any curve".
    float length = 0.0f;
    /// Whether players wrap around at the end (a state may override it).
    bool loop = false;
    std::vector<ClipCurve> curves;
    /// In time order (the content reader sorts them; code adding events calls SortEvents).
    std::vector<AnimationEvent> events;

    /// Seconds of one pass: `length`, or the last key time when it is 0; never below 1e-4 s so
    /// that normalised times stay finite.
    float Length() const;
    /// Stable sort of `events` by time.
    void SortEvents();
    /// Adds a curve for `property` of the object at `path`; false (nothing added) for an unknown
    /// property name.
    bool AddCurve(std::string path, std::string_view property, AnimationCurve curve);
    /// Some curve drives the animated object's own localPosition or localEulerAngles: the part
    /// an animator reports as root motion.
    bool HasRootMotion() const;
    /// Name for log lines: the asset name, or "inline clip".
    std::string_view Name() const override;
};

/// A clip as a field holds it: a shared data asset (not owned; it lives as long as the loaded
/// content) or an inline clip owned by the field and shared by its copies.
class ClipRef {
  public:
    ClipRef() = default;
    /// Links a data asset without owning it.
    ClipRef(const AnimationClip* asset) : asset_(asset) {}  // NOLINT: reads like a pointer
    /// Holds an inline clip.
    explicit ClipRef(std::shared_ptr<const AnimationClip> owned)
        : asset_(owned.get()), owned_(std::move(owned)) {}

    /// The clip, or nullptr when none is set.
    const AnimationClip* Get() const { return asset_; }
    const AnimationClip* operator->() const { return asset_; }
    const AnimationClip& operator*() const { return *asset_; }
    explicit operator bool() const { return asset_ != nullptr; }
    /// The clip was written inline (not a linked asset).
    bool IsInline() const { return owned_ != nullptr; }

  private:
    const AnimationClip* asset_ = nullptr;
    std::shared_ptr<const AnimationClip> owned_;
};

}  // namespace em
