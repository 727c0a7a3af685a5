#pragma once
// Field schemas: what JSON a field of each C++ type takes, written as JSON Schema (draft-07) so
// a text editor can complete and check content files. The reflection table keeps, for every
// field, a function made here from the field's type; schema_writer.h turns the tables into
// files.
//
// A codec of a new field type describes its JSON with one more static member beside Read:
//
//   template <> struct Codec<Ease> {
//       static void Read(const Json& json, Ease& out, ReadContext& ctx);
//       static Json Schema(SchemaContext& s) { return s.OneName({"Linear", "InQuad"}); }
//   };
//
// A type with neither a Schema nor a shape known here takes any JSON in the written schema
// (and is listed by SchemaContext::Undescribed, so a test can catch it).

#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/content/codec.h"

namespace em {

/// Builds the schema pieces of field values; names registered types by their definitions.
class SchemaContext {
  public:
    // Plain values ---------------------------------------------------------------------
    Json Bool() const;
    Json Integer(int64_t min, int64_t max) const;
    Json Number() const;
    Json String() const;
    /// An array of exactly `count` numbers.
    Json Floats(int count, const std::string& shape) const;
    Json Rotation() const;
    Json Colour() const;
    Json Keyframe() const;
    Json Curve() const;
    /// An object of exactly these keys, those in `required` needed.
    Json Object(Json properties, std::vector<std::string> required = {}) const;
    /// The first schema that fits, of several.
    Json AnyOf(std::vector<Json> choices) const;
    /// A string among `names`.
    Json OneName(const std::vector<std::string>& names) const;
    /// Any JSON at all, for a type nothing describes; remembered in Undescribed().
    Json Anything(std::type_index type);

    // Registered types -------------------------------------------------------------------
    /// A "$ref" to the definition of a registered enum or type (Anything when unregistered).
    Json Enum(std::type_index type);
    Json Struct(std::type_index type);
    /// {"ref": path, "component"?: Type} or null; `target` is GameObject, Transform or a
    /// component type, and only component types (of `target` or derived from it) may be named.
    Json Ref(std::type_index target) const;
    /// A Ref, or {"find": Type, "name"?, "tag"?} over component types of `target` or derived.
    Json SceneRef(std::type_index target) const;
    /// {"asset": "Name"} or null, naming a data asset of `type` (or derived).
    Json Asset(std::type_index type) const;
    Json Template() const;
    /// [{"target": ..., "call": Operation, "arg"?: ...}, ...], as a "$ref" to
    /// CallbacksDefinition() (one list of operation names, not one per field).
    Json Callbacks() const;
    Json CallbacksDefinition() const;
    /// null or an object {"type": Name, ...fields of that struct} for one of `typeNames`
    /// (registered structs; their definitions with "type" are in Typed()).
    Json Polymorphic(const std::vector<std::string>& typeNames);

    /// "#/definitions/..." names of what the pieces refer to.
    static std::string EnumDefinition(const std::string& name) { return "enum." + name; }
    static constexpr const char* kCallbacksDefinition = "callbacks";
    static std::string TypeDefinition(const std::string& name) { return "type." + name; }
    /// A struct's fields with the "type" key that chose it.
    static std::string TypedDefinition(const std::string& name) { return "typed." + name; }

    /// Structs named by Polymorphic so far.
    const std::set<std::string>& Typed() const { return typed_; }

    /// C++ types that were given Anything, by their readable names.
    const std::set<std::string>& Undescribed() const { return undescribed_; }

  private:
    std::set<std::string> undescribed_;
    std::set<std::string> typed_;
};

namespace detail {
template <class T>
struct IsVector : std::false_type {};
template <class X>
struct IsVector<std::vector<X>> : std::true_type {
    using Element = X;
};
template <class T>
struct IsOptional : std::false_type {};
template <class X>
struct IsOptional<std::optional<X>> : std::true_type {
    using Element = X;
};
template <class T>
struct IsRef : std::false_type {};
template <class X>
struct IsRef<Ref<X>> : std::true_type {
    using Target = X;
};
template <class T>
struct IsSceneRef : std::false_type {};
template <class X>
struct IsSceneRef<SceneRef<X>> : std::true_type {
    using Target = X;
};
template <class T>
struct IsCallbackList : std::false_type {};
template <class... A>
struct IsCallbackList<CallbackList<A...>> : std::true_type {};
}  // namespace detail

/// The schema of a field of type M, as the field's codec reads it.
template <class M>
Json FieldSchema(SchemaContext& s) {
    if constexpr (requires { Codec<M>::Schema(s); }) {
        return Codec<M>::Schema(s);
    } else if constexpr (std::is_same_v<M, bool>) {
        return s.Bool();
    } else if constexpr (std::is_integral_v<M>) {
        // As the integer codec reads: 64-bit unsigned only up to the signed maximum.
        constexpr int64_t kMax = std::numeric_limits<M>::max() > std::numeric_limits<int64_t>::max()
                                     ? std::numeric_limits<int64_t>::max()
                                     : static_cast<int64_t>(std::numeric_limits<M>::max());
        return s.Integer(static_cast<int64_t>(std::numeric_limits<M>::min()), kMax);
    } else if constexpr (std::is_floating_point_v<M>) {
        return s.Number();
    } else if constexpr (std::is_same_v<M, std::string>) {
        return s.String();
    } else if constexpr (std::is_same_v<M, glm::vec2>) {
        return s.Floats(2, "[x, y]");
    } else if constexpr (std::is_same_v<M, glm::vec3>) {
        return s.Floats(3, "[x, y, z]");
    } else if constexpr (std::is_same_v<M, glm::vec4>) {
        return s.Floats(4, "[x, y, z, w]");
    } else if constexpr (std::is_same_v<M, glm::quat>) {
        return s.Rotation();
    } else if constexpr (std::is_same_v<M, Color>) {
        return s.Colour();
    } else if constexpr (std::is_same_v<M, em::Keyframe>) {
        return s.Keyframe();
    } else if constexpr (std::is_same_v<M, AnimationCurve>) {
        return s.Curve();
    } else if constexpr (std::is_enum_v<M>) {
        return s.Enum(typeid(M));
    } else if constexpr (std::is_base_of_v<StructCodec<M>, Codec<M>>) {
        return s.Struct(typeid(M));
    } else if constexpr (detail::IsVector<M>::value) {
        return Json{{"type", "array"},
                    {"items", FieldSchema<typename detail::IsVector<M>::Element>(s)}};
    } else if constexpr (detail::IsOptional<M>::value) {
        return Json{
            {"anyOf",
             {Json{{"type", "null"}}, FieldSchema<typename detail::IsOptional<M>::Element>(s)}}};
    } else if constexpr (detail::IsRef<M>::value) {
        return s.Ref(typeid(typename detail::IsRef<M>::Target));
    } else if constexpr (detail::IsSceneRef<M>::value) {
        return s.SceneRef(typeid(typename detail::IsSceneRef<M>::Target));
    } else if constexpr (std::is_pointer_v<M> &&
                         std::derived_from<std::remove_pointer_t<M>, DataAsset>) {
        return s.Asset(typeid(std::remove_cv_t<std::remove_pointer_t<M>>));
    } else if constexpr (std::is_same_v<M, TemplateRef>) {
        return s.Template();
    } else if constexpr (detail::IsCallbackList<M>::value) {
        return s.Callbacks();
    } else {
        return s.Anything(typeid(M));
    }
}

}  // namespace em
