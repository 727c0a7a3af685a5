#pragma once
// How animation values read from content. Include this (not the JSON-free headers) in a .cpp
// that reflects a field of one of these types.
//
//   ClipCurve        {"path": "Arm", "property": "localEulerAngles.x", "keys": [...]}
//   AnimationEvent   {"time": 0.5, "function": "Hit", "arg": 2}   ("arg": a bool, an integer,
//                    a number or a string, or left out)
//   ClipRef          {"asset": "Run"}, an inline clip {"length": 1, "loop": true,
//                    "curves": [...], "events": [...]}, or null
//   AnimatorParameter {"name": "Speed", "kind": "Float", "default": 1.5}
//   std::optional<T> null or left out: no value; anything else reads as T
//
// Keys and curves (Keyframe, AnimationCurve) live in core and read through content/codec.h.

#include <optional>

#include "platform/anim/animation_clip.h"
#include "platform/anim/animator_controller.h"
#include "platform/content/codec.h"
#include "platform/content/field_schema.h"

namespace em {

template <>
struct Codec<ClipCurve> {
    static void Read(const Json& json, ClipCurve& out, ReadContext& ctx);
    static Json Schema(SchemaContext& s) {
        return s.Object({{"path", s.String()}, {"property", s.String()}, {"keys", s.Curve()}});
    }
};

template <>
struct Codec<AnimationEvent> {
    static void Read(const Json& json, AnimationEvent& out, ReadContext& ctx);
    static Json Schema(SchemaContext& s) {
        return s.Object({{"time", s.Number()},
                         {"function", s.String()},
                         {"arg", s.AnyOf({s.Bool(), s.Number(), s.String()})}});
    }
};

/// Inline clips are shared by copies of the field (clips are never changed once loaded).
template <>
struct Codec<ClipRef> {
    static void Read(const Json& json, ClipRef& out, ReadContext& ctx);
    static Json Schema(SchemaContext& s) {
        return s.AnyOf({s.Asset(typeid(AnimationClip)), s.Struct(typeid(AnimationClip))});
    }
};

template <>
struct Codec<AnimatorParameter> {
    static void Read(const Json& json, AnimatorParameter& out, ReadContext& ctx);
    static Json Schema(SchemaContext& s) {
        return s.Object({{"name", s.String()},
                         {"kind", s.Enum(typeid(AnimatorParameterKind))},
                         {"default", s.AnyOf({s.Bool(), s.Number()})}},
                        {"name", "kind"});
    }
};

template <class T>
requires HasCodec<T>
struct Codec<std::optional<T>> {
    static void Read(const Json& json, std::optional<T>& out, ReadContext& ctx) {
        if (json.is_null()) {
            out.reset();
            return;
        }
        T value = out.value_or(T{});
        const size_t errors = ctx.ErrorCount();
        Codec<T>::Read(json, value, ctx);
        if (ctx.ErrorCount() == errors) out = std::move(value);
    }
    static void Copy(const std::optional<T>& from, std::optional<T>& to, CloneContext& clone) {
        if (!from) {
            to.reset();
            return;
        }
        if (!to) to.emplace();
        CopyValue(*from, *to, clone);
    }
};

}  // namespace em
