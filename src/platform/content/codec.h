#pragma once
// Codecs: how one C++ field type is read from content JSON and copied into a clone.
//
// Every reflected field goes through Codec<FieldType>, which has
//   static void Read(const Json& json, T& out, ReadContext& ctx);     // required
//   static void Copy(const T& from, T& to, CloneContext& clone);     // optional
// Read reports a problem with ctx.Error(...) or ctx.Expected(...) (the file and the JSON path are
// added for it) and then returns; the game refuses to start on any error, so a half-read value
// never runs. Copy is needed only by types that hold references into an object tree: without it
// a clone gets a plain operator= copy. A new platform type takes one specialisation, with its
// Read defined in a .cpp:
//
//   template <> struct Codec<Ease> {
//       static void Read(const Json& json, Ease& out, ReadContext& ctx);
//   };
//
// Types handled here: bool, every integer type, float, double, std::string, glm::vec2/3/4,
// glm::quat, Color, Keyframe, AnimationCurve, registered enums, reflected plain structs,
// std::vector of any of these, Ref<GameObject> / Ref<Transform> / Ref<SomeComponent>, pointers to
// data assets, TemplateRef and CallbackList.

#include <concepts>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/content/callback_list.h"
#include "platform/content/content_error.h"
#include "platform/content/data_asset.h"
#include "platform/content/scene_ref.h"
#include "platform/content/template_ref.h"
#include "platform/core/animation_curve.h"
#include "platform/core/color.h"
#include "platform/core/game_object.h"

namespace em {

using Json = nlohmann::json;

struct TypeInfo;
template <class T>
class TypeBuilder;

// ---------------------------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------------------------

/// What a codec reads against: the file and JSON path for errors, and the links the loader
/// provides (data assets, templates, and object references resolved once the file is built).
class ReadContext {
  public:
    /// Called once the referenced object exists; the context's path is the reference's again.
    using RefResolver = std::function<void(GameObject& found, ReadContext& ctx)>;
    /// Called with the link to a template file (at once, or once the file is known).
    using TemplateAssign = std::function<void(const TemplateRef& found)>;

    /// Errors are appended to `errors`, which must outlive this context.
    ReadContext(std::string file, std::vector<ContentError>& errors);
    virtual ~ReadContext();
    ReadContext(const ReadContext&) = delete;
    ReadContext& operator=(const ReadContext&) = delete;

    // Location ----------------------------------------------------------------------------
    /// The file being read, relative to the content folder.
    const std::string& File() const { return file_; }
    /// JSON pointer of the value being read ("/components/0/leftGate"; "" is the whole file).
    const std::string& Path() const { return path_; }

    /// Restores the path it replaced when it goes out of scope.
    class [[nodiscard]] Scope {
      public:
        Scope(ReadContext& ctx, std::string previous)
            : ctx_(&ctx), previous_(std::move(previous)) {}
        ~Scope() { ctx_->path_ = std::move(previous_); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        ReadContext* ctx_;
        std::string previous_;
    };
    /// Descends into an object member or an array element for the scope's lifetime.
    Scope Enter(std::string_view key);
    Scope Enter(size_t index);
    /// Reads at an absolute JSON pointer taken earlier with Path().
    Scope At(std::string jsonPath);

    // Errors ------------------------------------------------------------------------------
    /// Records `message` at the current path.
    void Error(std::string message);
    /// "expected <what>, found <a short description of found>".
    void Expected(std::string_view what, const Json& found);
    /// Number of errors recorded in the shared list so far (by every context using it).
    size_t ErrorCount() const { return errors_->size(); }

    // Links -------------------------------------------------------------------------------
    /// The data asset named `name`, or nullptr (the caller reports it).
    virtual DataAsset* FindAsset(std::string_view name);
    /// Resolves `path` (see docs/content-format.md) once the file is built. A path that finds
    /// nothing is reported by the context. Default: references are not possible here.
    virtual void DeferRef(std::string path, RefResolver resolve);
    /// Links a template file: checks the path and hands over the link, loading the template
    /// later if it is not loaded yet. Default: not possible here.
    virtual void LinkTemplate(std::string path, TemplateAssign assign);

  private:
    std::string file_;
    std::string path_;
    std::vector<ContentError>* errors_;
};

// ---------------------------------------------------------------------------------------------
// Cloning
// ---------------------------------------------------------------------------------------------

/// Original → clone for every object, transform and component of the trees being cloned, so a
/// reference into the original tree can be pointed at the clone's counterpart.
class CloneContext {
  public:
    /// Records that `clone` stands for `original` in the copy.
    void Map(const Object& original, Object& clone) { map_[&original] = &clone; }
    /// The clone of `original` when it was inside the cloned trees; otherwise `original` itself.
    Object* Remap(const Object* original) const {
        auto it = map_.find(original);
        return it != map_.end() ? it->second : const_cast<Object*>(original);
    }
    template <class T>
    T* Remap(T* original) const {
        return static_cast<T*>(Remap(static_cast<const Object*>(original)));
    }
    /// Number of objects, transforms and components mapped.
    size_t Size() const { return map_.size(); }

  private:
    std::unordered_map<const Object*, Object*> map_;
};

// ---------------------------------------------------------------------------------------------
// Codec interface
// ---------------------------------------------------------------------------------------------

/// Specialise for a new field type. The unspecialised template marks "no codec".
template <class T>
struct Codec {
    static constexpr bool kMissing = true;
};

template <class T>
concept HasCodec = !requires {
    Codec<T>::kMissing;
};

/// Copies one field value into a clone through its codec (operator= when it has no Copy).
template <class T>
void CopyValue(const T& from, T& to, CloneContext& clone) {
    if constexpr (requires { Codec<T>::Copy(from, to, clone); }) {
        Codec<T>::Copy(from, to, clone);
    } else {
        to = from;
    }
}

namespace detail {
/// An integer in min..max (3.0 counts as 3); false after an error.
bool ReadInteger(const Json& json, int64_t min, int64_t max, int64_t& out, ReadContext& ctx);
/// Any JSON number; false after an error.
bool ReadNumber(const Json& json, double& out, ReadContext& ctx);
/// Reports every key of the object `json` not in `allowed` (`what` names the object in the
/// message); false when there was one.
bool OnlyKeys(const Json& json, std::initializer_list<std::string_view> allowed,
              std::string_view what, ReadContext& ctx);
/// Member `key` of `json` as a float when present; false after an error or when a required
/// member is missing.
bool ReadNumberMember(const Json& json, std::string_view key, bool required, float& out,
                      ReadContext& ctx);
/// A value name of the enum registered for `type`; false after an error.
bool ReadEnum(const Json& json, std::type_index type, int64_t& out, ReadContext& ctx);
/// A JSON object into the registered fields of the struct at `object`.
void ReadStruct(const Json& json, void* object, std::type_index type, ReadContext& ctx);
/// Reads the members of a JSON object into the fields of `type`; keys in `reservedKeys` are
/// left to the caller, any other unknown key is an error.
void ReadFields(const TypeInfo& type, void* object, const Json& json, ReadContext& ctx,
                std::initializer_list<std::string_view> reservedKeys);
/// False when the struct type is not registered (the caller falls back to operator=).
bool CopyStruct(const void* from, void* to, std::type_index type, CloneContext& clone);
/// Reads {"asset": "Name"} or null; false after an error.
bool ReadAssetLink(const Json& json, DataAsset*& out, ReadContext& ctx);
/// Reports an asset link to an asset of another type than the field holds.
void WrongAssetType(ReadContext& ctx, const DataAsset& asset, std::type_index wanted);

/// A parsed {"ref": "path", "component"?: "Type"}; `component` is null when not given.
struct RefLink {
    bool isNull = false;
    std::string path;
    const TypeInfo* component = nullptr;
};
/// Reads {"find": "Type", "name"?: "...", "tag"?: "..."}: the type must be a registered
/// component type that is `wanted` or derives from it. `found` (may be null) gets its table.
/// False after an error.
bool ReadSceneLookup(const Json& json, std::type_index wanted, SceneLookup& out, ReadContext& ctx,
                     const TypeInfo** found = nullptr);
/// Whether a JSON value is written in the {"find": ...} form.
inline bool IsSceneLookup(const Json& json) {
    return json.is_object() && json.contains("find");
}
/// False after an error. `componentAllowed` is false for GameObject and Transform fields.
bool ReadRefLink(const Json& json, bool componentAllowed, RefLink& out, ReadContext& ctx);
/// First component on `object` whose registered type is `type` or derives from it.
Component* FindComponentOfType(const GameObject& object, const TypeInfo& type);
/// Registered name of a C++ type, or its readable C++ name when it is not registered.
std::string TypeNameOf(std::type_index type);
/// Reports a picked component that is not what the field holds, or a missing one; null.
void MissingComponent(ReadContext& ctx, const std::string& path, std::type_index wanted,
                      const TypeInfo* named);

/// The persistent calls of a list whose Invoke passes an `invokedArg`; targets resolve later.
void ReadCallbackList(const Json& json, CallbackListBase& list, ArgKind invokedArg,
                      ReadContext& ctx);
/// Copies the persistent calls, pointing targets and object arguments at the clones.
void CopyCallbackList(const CallbackListBase& from, CallbackListBase& to, CloneContext& clone);

/// What a reference field of type T finds on the object its path names.
template <class T>
T* PickRefTarget(GameObject& object, const RefLink& link, ReadContext& ctx) {
    if constexpr (std::is_same_v<T, GameObject>) {
        return &object;
    } else if constexpr (std::is_same_v<T, Transform>) {
        return &object.GetTransform();
    } else {
        T* found = nullptr;
        if (link.component) {
            found = dynamic_cast<T*>(FindComponentOfType(object, *link.component));
        } else {
            found = object.GetComponent<T>();
        }
        if (!found) MissingComponent(ctx, link.path, typeid(T), link.component);
        return found;
    }
}

template <class... Args>
constexpr ArgKind InvokedArgKind() {
    if constexpr (sizeof...(Args) == 0) {
        return ArgKind::None;
    } else {
        return (ArgTraits<std::remove_cvref_t<Args>>::kKind, ...);
    }
}

template <class S>
concept ReflectedStruct =
    std::is_class_v<S> && !std::derived_from<S, Object> && requires(TypeBuilder<S> & builder) {
    S::Reflect(builder);
};
}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Codecs: scalars and vectors of numbers
// ---------------------------------------------------------------------------------------------

template <>
struct Codec<bool> {
    static void Read(const Json& json, bool& out, ReadContext& ctx);
};

template <class I>
requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) struct Codec<I> {
    static void Read(const Json& json, I& out, ReadContext& ctx) {
        // 64-bit unsigned fields still read only up to the signed maximum: content never
        // needs more, and it keeps one integer path.
        constexpr int64_t kMax = std::numeric_limits<I>::max() > std::numeric_limits<int64_t>::max()
                                     ? std::numeric_limits<int64_t>::max()
                                     : static_cast<int64_t>(std::numeric_limits<I>::max());
        int64_t value = 0;
        if (detail::ReadInteger(json, static_cast<int64_t>(std::numeric_limits<I>::min()), kMax,
                                value, ctx))
            out = static_cast<I>(value);
    }
};

template <class F>
requires std::is_floating_point_v<F>
struct Codec<F> {
    static void Read(const Json& json, F& out, ReadContext& ctx) {
        double value = 0.0;
        if (detail::ReadNumber(json, value, ctx)) out = static_cast<F>(value);
    }
};

template <>
struct Codec<std::string> {
    static void Read(const Json& json, std::string& out, ReadContext& ctx);
};

/// [x, y]
template <>
struct Codec<glm::vec2> {
    static void Read(const Json& json, glm::vec2& out, ReadContext& ctx);
};
/// [x, y, z]
template <>
struct Codec<glm::vec3> {
    static void Read(const Json& json, glm::vec3& out, ReadContext& ctx);
};
/// [x, y, z, w]
template <>
struct Codec<glm::vec4> {
    static void Read(const Json& json, glm::vec4& out, ReadContext& ctx);
};
/// Euler degrees [x, y, z] (Z, then X, then Y, as Transform), or a quaternion [x, y, z, w].
template <>
struct Codec<glm::quat> {
    static void Read(const Json& json, glm::quat& out, ReadContext& ctx);
};
/// [r, g, b] or [r, g, b, a] floats 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct Codec<Color> {
    static void Read(const Json& json, Color& out, ReadContext& ctx);
};
/// [time, value] or [time, value, inTangent, outTangent], or
/// {"time": t, "value": v, "inTangent": a, "outTangent": b}.
template <>
struct Codec<Keyframe> {
    static void Read(const Json& json, Keyframe& out, ReadContext& ctx);
};
/// An array of keyframes in time order. A key written without tangents gets the slopes of the
/// straight lines to its neighbours, so such keys join linearly.
template <>
struct Codec<AnimationCurve> {
    static void Read(const Json& json, AnimationCurve& out, ReadContext& ctx);
};

// ---------------------------------------------------------------------------------------------
// Codecs: registered types
// ---------------------------------------------------------------------------------------------

/// An enum registered with RegisterEnum, by value name: "ADD".
template <class E>
requires std::is_enum_v<E>
struct Codec<E> {
    static void Read(const Json& json, E& out, ReadContext& ctx) {
        int64_t value = 0;
        if (detail::ReadEnum(json, typeid(E), value, ctx)) out = static_cast<E>(value);
    }
};

/// A plain struct as a JSON object of its registered fields; fields left out keep their value.
/// A struct without a static Reflect gets this with `template <> struct Codec<S> :
/// StructCodec<S> {};` next to its RegisterStruct call.
template <class S>
struct StructCodec {
    static void Read(const Json& json, S& out, ReadContext& ctx) {
        detail::ReadStruct(json, &out, typeid(S), ctx);
    }
    static void Copy(const S& from, S& to, CloneContext& clone) {
        if (!detail::CopyStruct(&from, &to, typeid(S), clone)) to = from;
    }
};
template <class S>
requires detail::ReflectedStruct<S>
struct Codec<S> : StructCodec<S> {
};

/// A JSON array; the vector is replaced as a whole.
template <class X>
requires HasCodec<X>
struct Codec<std::vector<X>> {
    static void Read(const Json& json, std::vector<X>& out, ReadContext& ctx) {
        if (!json.is_array()) {
            ctx.Expected("an array", json);
            return;
        }
        out.clear();
        // Sized before reading: a deferred reference keeps the address of its element.
        out.resize(json.size());
        for (size_t i = 0; i < json.size(); ++i) {
            auto scope = ctx.Enter(i);
            if constexpr (std::is_same_v<X, bool>) {  // std::vector<bool> hands out proxies
                bool value = false;
                Codec<bool>::Read(json[i], value, ctx);
                out[i] = value;
            } else {
                Codec<X>::Read(json[i], out[i], ctx);
            }
        }
    }
    static void Copy(const std::vector<X>& from, std::vector<X>& to, CloneContext& clone) {
        if constexpr (std::is_same_v<X, bool>) {
            to = from;
        } else {
            to.resize(from.size());
            for (size_t i = 0; i < from.size(); ++i)
                CopyValue(from[i], to[i], clone);
        }
    }
};

// ---------------------------------------------------------------------------------------------
// Codecs: links
// ---------------------------------------------------------------------------------------------

/// {"ref": "Left/Gate"} or {"ref": "Left", "component": "Gate"}, or null.
template <class T>
requires(std::is_same_v<T, GameObject> || std::is_same_v<T, Transform> ||
         std::derived_from<T, Component>) struct Codec<Ref<T>> {
    static void Read(const Json& json, Ref<T>& out, ReadContext& ctx) {
        detail::RefLink link;
        constexpr bool kComponentAllowed = std::derived_from<T, Component>;
        if (!detail::ReadRefLink(json, kComponentAllowed, link, ctx)) return;
        if (link.isNull) {
            out = nullptr;
            return;
        }
        Ref<T>* target = &out;
        ctx.DeferRef(link.path, [target, link](GameObject& found, ReadContext& at) {
            *target = detail::PickRefTarget<T>(found, link, at);
        });
    }
    static void Copy(const Ref<T>& from, Ref<T>& to, CloneContext& clone) {
        to = clone.Remap(from.Get());
    }
};

/// {"find": "Type", "name"?: ..., "tag"?: ...} (searched when used), {"ref": "path"} (fixed at
/// load), or null.
template <class T>
requires std::derived_from<T, Component>
struct Codec<SceneRef<T>> {
    static void Read(const Json& json, SceneRef<T>& out, ReadContext& ctx) {
        if (detail::IsSceneLookup(json)) {
            SceneLookup lookup;
            if (detail::ReadSceneLookup(json, typeid(T), lookup, ctx))
                out = SceneRef<T>(std::move(lookup));
            return;
        }
        detail::RefLink link;
        if (!detail::ReadRefLink(json, true, link, ctx)) return;
        if (link.isNull) {
            out = SceneRef<T>();
            return;
        }
        SceneRef<T>* target = &out;
        ctx.DeferRef(link.path, [target, link](GameObject& found, ReadContext& at) {
            *target = SceneRef<T>(detail::PickRefTarget<T>(found, link, at));
        });
    }
    static void Copy(const SceneRef<T>& from, SceneRef<T>& to, CloneContext& clone) {
        if (from.IsLookup()) {
            to = from.Fresh();  // the copy searches for itself
        } else {
            to = SceneRef<T>(clone.Remap(from.Get()));
        }
    }
};

/// {"asset": "MoneyData"} or null, for a pointer to a registered data asset type.
template <class T>
requires std::derived_from<T, DataAsset>
struct Codec<T*> {
    static void Read(const Json& json, T*& out, ReadContext& ctx) {
        DataAsset* asset = nullptr;
        if (!detail::ReadAssetLink(json, asset, ctx)) return;
        T* typed = dynamic_cast<T*>(asset);
        if (asset && !typed) {
            detail::WrongAssetType(ctx, *asset, typeid(std::remove_const_t<T>));
            return;
        }
        out = typed;
    }
};

/// {"template": "templates/gem.json"} or null.
template <>
struct Codec<TemplateRef> {
    static void Read(const Json& json, TemplateRef& out, ReadContext& ctx);
};

/// An array of {"target": {...}, "call": "Operation", "arg"?: value}.
template <class... Args>
struct Codec<CallbackList<Args...>> {
    static void Read(const Json& json, CallbackList<Args...>& out, ReadContext& ctx) {
        detail::ReadCallbackList(json, out, detail::InvokedArgKind<Args...>(), ctx);
    }
    static void Copy(const CallbackList<Args...>& from, CallbackList<Args...>& to,
                     CloneContext& clone) {
        detail::CopyCallbackList(from, to, clone);
    }
};

}  // namespace em
