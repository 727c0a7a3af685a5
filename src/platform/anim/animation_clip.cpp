/*
 * Translates between the property names content writes and the property, channel and colour name
 * of a ClipCurve, builds events, and answers questions about whole clips. AddCurve runs its name
 * through SetProperty and appends the curve only if that succeeds. PropertyName goes the other way
 * and finds its prefixes by enum value in the same tables, so the tables and ClipProperty have to
 * change together. The Make overloads set the argument kind that EventArgFits compares with a
 * parameter.
 */
#include "platform/anim/animation_clip.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "platform/render/mesh_data.h"

namespace em {

// ---------------------------------------------------------------------------------------------
// Property names
// ---------------------------------------------------------------------------------------------

namespace {

struct TransformProperty {
    std::string_view prefix;
    ClipProperty property;
};

// PropertyName indexes this table with the enum value itself, so the rows must follow
// ClipProperty's order and LocalPosition must stay 0.
constexpr std::array<TransformProperty, 3> kTransformProperties = {{
    {"localPosition", ClipProperty::LocalPosition},
    {"localEulerAngles", ClipProperty::LocalEulerAngles},
    {"localScale", ClipProperty::LocalScale},
}};

// The UI rectangle's two-axis fields, by the names content writes.
constexpr std::array<TransformProperty, 4> kRectProperties = {{
    {"m_AnchoredPosition", ClipProperty::AnchoredPosition},
    {"m_SizeDelta", ClipProperty::SizeDelta},
    {"m_AnchorMin", ClipProperty::AnchorMin},
    {"m_AnchorMax", ClipProperty::AnchorMax},
}};

constexpr std::string_view kActive = "m_IsActive";
constexpr std::string_view kGraphicColor = "m_Color";
constexpr std::string_view kGroupAlpha = "m_Alpha";
constexpr std::string_view kBlendShape = "blendShape";

int AxisIndex(std::string_view s) {
    if (s == "x") return 0;
    if (s == "y") return 1;
    if (s == "z") return 2;
    return -1;
}

int ColorChannel(std::string_view s) {
    if (s == "r") return 0;
    if (s == "g") return 1;
    if (s == "b") return 2;
    if (s == "a") return 3;
    return -1;
}

}  // namespace

std::string_view ClipPropertyHelp() {
    return "localPosition.x/y/z, localEulerAngles.x/y/z, localScale.x/y/z, m_IsActive, "
           "blendShape.0..3, m_Color.r/g/b/a (UI graphic), m_Alpha (canvas group), "
           "m_AnchoredPosition.x/y, m_SizeDelta.x/y, m_AnchorMin.x/y, m_AnchorMax.x/y, or a "
           "material colour such as _BaseColor.r/g/b/a";
}

// Tries the fixed names first and takes what is left as a material colour. Each branch checks the
// channel before it writes a field, which is how a refused name leaves the curve as it was.
bool ClipCurve::SetProperty(std::string_view name) {
    // These two names have no channel suffix, so they must be matched before the search for a dot
    // rejects them.
    if (name == kActive || name == kGroupAlpha) {
        property = name == kActive ? ClipProperty::Active : ClipProperty::GroupAlpha;
        channel = 0;
        // Clears a colour name left from an earlier call, since the curve may be reused for
        // another property.
        colorName.clear();
        return true;
    }
    // Splits at the last dot: "_BaseColor.a" gives "_BaseColor" and "a". A name with no dot, or
    // with nothing before it, is refused.
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    const std::string_view head = name.substr(0, dot);
    const std::string_view tail = name.substr(dot + 1);
    for (const TransformProperty& p : kTransformProperties) {
        if (head != p.prefix) continue;
        const int axis = AxisIndex(tail);
        if (axis < 0) return false;
        property = p.property;
        channel = static_cast<uint8_t>(axis);
        colorName.clear();
        return true;
    }
    for (const TransformProperty& p : kRectProperties) {
        if (head != p.prefix) continue;
        const int axis = AxisIndex(tail);
        // AxisIndex also accepts "z" as 2, but a rectangle's fields have only two axes, so
        // "m_SizeDelta.z" is refused.
        if (axis < 0 || axis > 1) return false;
        property = p.property;
        channel = static_cast<uint8_t>(axis);
        colorName.clear();
        return true;
    }
    if (head == kGraphicColor) {
        const int c = ColorChannel(tail);
        if (c < 0) return false;
        property = ClipProperty::GraphicColor;
        channel = static_cast<uint8_t>(c);
        colorName.clear();
        return true;
    }
    if (head == kBlendShape) {
        int index = -1;
        const auto [end, ec] = std::from_chars(tail.data(), tail.data() + tail.size(), index);
        // The whole suffix must be a number in range. "2x" stops before the end, an empty suffix
        // is a parse error, and "-1" parses but is negative.
        if (ec != std::errc() || end != tail.data() + tail.size() || index < 0 ||
            index >= kMaxBlendShapes)
            return false;
        property = ClipProperty::BlendShape;
        channel = static_cast<uint8_t>(index);
        colorName.clear();
        return true;
    }
    // Any other prefix counts as a material colour if its suffix is r, g, b or a. Whether a
    // material has such a colour is not checked here, so a misspelt prefix such as "localPos.r" is
    // accepted.
    const int c = ColorChannel(tail);
    // A colour name never has a dot of its own, and the transform names are not colours.
    if (c < 0 || head.find('.') != std::string_view::npos) return false;
    for (const TransformProperty& p : kTransformProperties)
        if (head == p.prefix) return false;
    if (head == kGroupAlpha || head == kActive) return false;  // names taken, not colours
    property = ClipProperty::Color;
    channel = static_cast<uint8_t>(c);
    // Copies the text, because the view passed in may not outlive the curve.
    colorName = head;
    return true;
}

// Gives back the name SetProperty accepts for this property and channel.
std::string ClipCurve::PropertyName() const {
    static constexpr std::array<char, 3> kAxes = {'x', 'y', 'z'};
    static constexpr std::array<char, 4> kChannels = {'r', 'g', 'b', 'a'};
    switch (property) {
        case ClipProperty::LocalPosition:
        case ClipProperty::LocalEulerAngles:
        case ClipProperty::LocalScale:
            // The channel is a public field, so the remainder keeps the lookup inside the axis
            // letters whatever it holds.
            return std::string(kTransformProperties[static_cast<size_t>(property)].prefix) + '.' +
                   kAxes[channel % 3];
        case ClipProperty::Color:
            return colorName + '.' + kChannels[channel % 4];
        case ClipProperty::Active:
            return std::string(kActive);
        case ClipProperty::BlendShape:
            return std::string(kBlendShape) + '.' + std::to_string(channel);
        case ClipProperty::GraphicColor:
            return std::string(kGraphicColor) + '.' + kChannels[channel % 4];
        case ClipProperty::GroupAlpha:
            return std::string(kGroupAlpha);
        case ClipProperty::AnchoredPosition:
        case ClipProperty::SizeDelta:
        case ClipProperty::AnchorMin:
        case ClipProperty::AnchorMax:
            // The rectangle properties are consecutive in the enum, so the distance from
            // AnchoredPosition is the row: AnchorMin is 10, AnchoredPosition 8, which gives row 2.
            // A new enumerator between them would shift the rows.
            return std::string(kRectProperties[static_cast<size_t>(property) -
                                               static_cast<size_t>(ClipProperty::AnchoredPosition)]
                                   .prefix) +
                   '.' + kAxes[channel % 2];
    }
    // Reached only when property holds a value outside the enum.
    return "?";
}

// ---------------------------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------------------------

AnimationEvent AnimationEvent::Make(float time, std::string function) {
    AnimationEvent e;
    e.time = time;
    e.function = std::move(function);
    return e;
}

AnimationEvent AnimationEvent::Make(float time, std::string function, int arg) {
    AnimationEvent e = Make(time, std::move(function));
    e.arg.kind = ArgKind::Int;
    e.arg.i = arg;
    e.arg.f = arg;
    e.arg.b = arg != 0;
    return e;
}

AnimationEvent AnimationEvent::Make(float time, std::string function, float arg) {
    AnimationEvent e = Make(time, std::move(function));
    e.arg.kind = ArgKind::Float;
    e.arg.f = arg;
    // The cast drops the fraction while b is taken from the float itself: 0.5 gives i = 0 but b =
    // true. The kind stays Float, so EventArgFits still refuses it for an Int parameter.
    e.arg.i = static_cast<int64_t>(arg);
    e.arg.b = arg != 0.0f;
    return e;
}

AnimationEvent AnimationEvent::Make(float time, std::string function, std::string arg) {
    AnimationEvent e = Make(time, std::move(function));
    e.arg.kind = ArgKind::String;
    e.arg.s = std::move(arg);
    return e;
}

bool EventArgFits(ArgKind parameter, const CallArg& arg) {
    // With nothing to pass or nothing to take, kinds need not match; only an Object parameter is
    // still refused.
    if (parameter == ArgKind::None || arg.kind == ArgKind::None)
        return parameter != ArgKind::Object;
    switch (parameter) {
        case ArgKind::Bool:
            // An integer can stand for a flag, but a float cannot.
            return arg.kind == ArgKind::Bool || arg.kind == ArgKind::Int;
        case ArgKind::Int:
            return arg.kind == ArgKind::Int;
        case ArgKind::Float:
            // Widening from int is allowed; the Int case above does not accept a float in return.
            return arg.kind == ArgKind::Int || arg.kind == ArgKind::Float;
        case ArgKind::String:
            return arg.kind == ArgKind::String;
        default:
            return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Clips
// ---------------------------------------------------------------------------------------------

float AnimationClip::Length() const {
    // Shorter than any frame: a clip of one pose still has a well-defined normalised time.
    constexpr float kShortest = 1e-4f;
    float seconds = length;
    // A negative length is treated like 0. Curves lasting 0.5 and 1.2 seconds give 1.2, and a clip
    // without curves ends up at kShortest.
    if (seconds <= 0.0f) {
        for (const ClipCurve& c : curves)
            seconds = std::max(seconds, c.curve.Duration());
    }
    return std::max(seconds, kShortest);
}

void AnimationClip::SortEvents() {
    // The sort is stable so that events at the same time keep the order they were added in.
    std::stable_sort(
        events.begin(), events.end(),
        [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
}

bool AnimationClip::AddCurve(std::string path, std::string_view property, AnimationCurve curve) {
    ClipCurve c;
    // The name is checked on a local curve first, so a failure leaves the clip's list untouched.
    if (!c.SetProperty(property)) return false;
    c.path = std::move(path);
    c.curve = std::move(curve);
    curves.push_back(std::move(c));
    return true;
}

bool AnimationClip::HasRootMotion() const {
    // Curves on children do not count, nor does a scale curve on the root; a clip without curves
    // gives false.
    return std::any_of(curves.begin(), curves.end(), [](const ClipCurve& c) {
        return c.TargetsRoot() && (c.property == ClipProperty::LocalPosition ||
                                   c.property == ClipProperty::LocalEulerAngles);
    });
}

std::string_view AnimationClip::Name() const {
    const std::string_view name = DataAsset::Name();
    // The fallback is a string literal, so the returned view does not depend on a temporary.
    return name.empty() ? std::string_view("inline clip") : name;
}

}  // namespace em
