#pragma once
// Reflection: one table per class naming its fields and operations, so that the content loader,
// template overrides, reference remapping and callback wiring need no per-class code.
//
//   void Gate::Reflect(TypeBuilder<Gate>& t) {
//       t.Field("positiveColor", &Gate::positiveColor)
//        .Field("_gateParameters", &Gate::_gateParameters)   // a reflected plain struct
//        .Field("onTriggered", &Gate::onTriggered)           // a callback list
//        .Operation("TemporaryDisable", &Gate::TemporaryDisable);
//   }
//   RegisterComponent<Gate>("Gate");   // once at start-up, before the content loads
//
// Register a base class before the classes that name it with .Base<B>(). Registering a type a
// second time does nothing, so start-up paths and tests may each register what they use.

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/content/codec.h"
#include "platform/content/data_asset.h"
#include "platform/content/field_schema.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace em {

namespace test {
struct RegistryAccessForTests;  // tests/common/fresh_registries.h; nothing in the game has it
}

// ---------------------------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------------------------

enum class TypeKind : uint8_t {
    Component,  // attached to game objects in templates and scenes
    DataAsset,  // one file under content/data/
    Struct,     // a plain value inside another type's fields
    Builtin,    // GameObject: operations only, its fields are the object keys of a node
};

/// The limits of a number field, both included: content outside them is refused at load,
/// naming the field, before anything is made from it (a count of two billion particles, say).
struct FieldRange {
    double min;
    double max;
};

/// One reflected field. `object` points at an instance of the type that owns the table.
struct FieldInfo {
    std::string name;
    std::function<void(void* object, const Json& json, ReadContext& ctx)> read;
    std::function<void(const void* from, void* to, CloneContext& clone)> copy;
    /// What JSON the field takes, for the schemas written for editors (field_schema.h).
    Json (*schema)(SchemaContext& s) = nullptr;
    /// The limits of a number field given one.
    std::optional<FieldRange> range;
};

/// One operation a callback list can call: a method taking nothing or one argument.
struct OperationInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    /// Calls the method on `self` (an instance of the owning type); `arg` may be nullptr.
    std::function<void(Object& self, const CallArg* arg)> invoke;
    /// Object parameters: what a {"ref": ...} argument finds on the object it names (nullptr
    /// when the parameter type is never found on a game object, as for data assets).
    Object* (*pick)(GameObject& object) = nullptr;
    /// Object parameters: whether an object fits the parameter type.
    bool (*accepts)(const Object& object) = nullptr;

    /// "Play(float)" for error messages.
    std::string Signature() const;
};

/// A registered enum: value names as written in content, and their values.
struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int64_t>> values;

    /// "ADD, SUBTRACT, MULTIPLY" for error messages.
    std::string ValueNames() const;
};

struct TypeInfo {
    TypeInfo(std::string name, std::type_index type, TypeKind kind)
        : name(std::move(name)), type(type), kind(kind) {}

    std::string name;
    std::type_index type;
    TypeKind kind;
    /// The registered base named with .Base<B>() (for components: "Component" at the least).
    const TypeInfo* base = nullptr;
    /// Makes a default instance; empty for abstract types, structs and builtins.
    std::function<std::unique_ptr<Object>()> create;
    /// A live Object of this type as the pointer the field functions take; null for structs.
    void* (*fromObject)(Object& object) = nullptr;
    /// Whether a live Object is of this type or of a class derived from it; null for structs.
    bool (*isInstance)(const Object& object) = nullptr;
    /// Own fields and operations, and those inherited from bases.
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;

    const FieldInfo* FindField(std::string_view fieldName) const;
    const OperationInfo* FindOperation(std::string_view operationName) const;
    /// This type or one of its registered bases is `other`.
    bool IsA(const TypeInfo& other) const;
    /// "positiveColor, onTriggered" / "Play(float), Stop()" for error messages.
    std::string FieldNames() const;
    std::string OperationNames() const;
};

/// Process-wide table of registered types and enums. Filled at start-up, read-only afterwards:
/// TypeInfo and OperationInfo addresses stay valid for the life of the process.
class TypeRegistry {
  public:
    static TypeRegistry& Instance();

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    template <class T>
    const TypeInfo* Find() const {
        return Find(std::type_index(typeid(T)));
    }
    const EnumInfo* FindEnum(std::type_index type) const;

    /// Every registered type / enum, in name order.
    std::vector<const TypeInfo*> Types() const;
    std::vector<const EnumInfo*> Enums() const;

    /// Adds a type; `existed` reports a second registration of the same C++ type, whose table
    /// is then returned as it was. A name already used by another type throws logic_error.
    TypeInfo& AddType(std::string_view name, std::type_index type, TypeKind kind, bool& existed);
    EnumInfo& AddEnum(std::string_view name, std::type_index type, bool& existed);

  private:
    // Tests may hide every registration but the built-in ones for a while and put them back
    // afterwards; the tables themselves are never freed, so their addresses stay valid.
    friend struct test::RegistryAccessForTests;
    TypeRegistry();
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::map<std::string, TypeInfo*, std::less<>> byName_;
    std::map<std::type_index, TypeInfo*> byType_;
    std::vector<std::unique_ptr<EnumInfo>> enums_;
    std::map<std::string, EnumInfo*, std::less<>> enumsByName_;
    std::map<std::type_index, EnumInfo*> enumsByType_;
};

/// The registered type of a live object (exact C++ type), or nullptr when it is not registered.
const TypeInfo* TypeOf(const Object& object);
inline const TypeInfo* TypeOf(const Component& component) {
    return TypeOf(static_cast<const Object&>(component));
}

// ---------------------------------------------------------------------------------------------
// Builder
// ---------------------------------------------------------------------------------------------

namespace detail {

template <class M>
struct MethodTraits;
#define EM_METHOD_TRAITS(QUALIFIERS)                   \
    template <class R, class C, class... P>            \
    struct MethodTraits<R (C::*)(P...) QUALIFIERS> {   \
        using Params = std::tuple<P...>;               \
        static constexpr size_t kArity = sizeof...(P); \
    };
EM_METHOD_TRAITS()
EM_METHOD_TRAITS(const)
EM_METHOD_TRAITS(noexcept)
EM_METHOD_TRAITS(const noexcept)
#undef EM_METHOD_TRAITS

template <class U>
Object* PickParam(GameObject& object) {
    if constexpr (std::is_same_v<U, GameObject> || std::is_same_v<U, Object>) {
        return &object;
    } else if constexpr (std::is_same_v<U, Transform>) {
        return &object.GetTransform();
    } else if constexpr (std::derived_from<U, Component>) {
        return object.GetComponent<U>();
    } else {
        return nullptr;
    }
}

template <class U>
bool AcceptsParam(const Object& object) {
    if constexpr (std::is_same_v<std::remove_cv_t<U>, Object>) {
        (void)object;  // every object is an Object: no cast (and no always-true null test)
        return true;
    } else {
        return dynamic_cast<const U*>(&object) != nullptr;
    }
}

template <class T>
concept HasReflect = requires(TypeBuilder<T>& builder) {
    T::Reflect(builder);
};

}  // namespace detail

namespace detail {
/// False, with an error naming the value and the limits, when `json` is a number outside `range`.
bool CheckRange(const Json& json, FieldRange range, ReadContext& ctx);
}  // namespace detail

/// Fills the table of T; handed to T::Reflect by the Register functions.
template <class T>
class TypeBuilder {
  public:
    TypeBuilder(TypeInfo& info, TypeRegistry& registry) : info_(&info), registry_(&registry) {}

    /// A field read from content under `name` and copied into clones. M needs a Codec.
    template <class M, class C>
    TypeBuilder& Field(std::string_view name, M C::*member) {
        static_assert(!std::is_function_v<M>, "Field takes a data member; use Operation");
        static_assert(std::is_base_of_v<C, T>, "the member belongs to another class");
        static_assert(HasCodec<M>,
                      "no content codec for this field type: use a supported type or "
                      "specialise em::Codec (see platform/content/codec.h)");
        FieldInfo field;
        field.name = name;
        field.read = [member](void* object, const Json& json, ReadContext& ctx) {
            Codec<M>::Read(json, static_cast<T*>(object)->*member, ctx);
        };
        field.copy = [member](const void* from, void* to, CloneContext& clone) {
            CopyValue(static_cast<const T*>(from)->*member, static_cast<T*>(to)->*member, clone);
        };
        field.schema = &FieldSchema<M>;
        AddField(std::move(field));
        return *this;
    }

    /// A number field with the limits content must keep to.
    template <class M, class C>
    TypeBuilder& Field(std::string_view name, M C::*member, FieldRange range) {
        static_assert(std::is_arithmetic_v<M>, "a range is for number fields");
        Field(name, member);
        FieldInfo& field = info_->fields.back();
        field.range = range;
        field.read = [read = std::move(field.read), range](void* object, const Json& json,
                                                           ReadContext& ctx) {
            if (detail::CheckRange(json, range, ctx)) read(object, json, ctx);
        };
        return *this;
    }

    /// A method a callback list may call: no parameter, or one bool / integer / float /
    /// std::string / std::string_view / object pointer / Ref. Its result is ignored.
    template <class M>
    TypeBuilder& Operation(std::string_view name, M method) {
        static_assert(std::is_member_function_pointer_v<M>, "Operation takes a member function");
        static_assert(std::is_base_of_v<Object, T>,
                      "operations belong to components, data assets and game objects");
        using Traits = detail::MethodTraits<M>;
        static_assert(Traits::kArity <= 1, "an operation takes at most one argument");
        OperationInfo op;
        op.name = name;
        if constexpr (Traits::kArity == 0) {
            op.invoke = [method](Object& self, const CallArg*) {
                static_cast<void>((static_cast<T&>(self).*method)());
            };
        } else {
            using A = std::remove_cvref_t<std::tuple_element_t<0, typename Traits::Params>>;
            using Arg = detail::ArgTraits<A>;
            static_assert(Arg::kSupported,
                          "operation parameter must be bool, an integer, a float, a string, or "
                          "an object pointer or Ref");
            op.arg = Arg::kKind;
            op.invoke = [method](Object& self, const CallArg* arg) {
                static_cast<void>((static_cast<T&>(self).*method)(Arg::From(arg)));
            };
            if constexpr (Arg::kKind == ArgKind::Object) {
                using U = typename Arg::Pointee;
                op.pick = &detail::PickParam<U>;
                op.accepts = &detail::AcceptsParam<U>;
            }
        }
        AddOperation(std::move(op));
        return *this;
    }

    /// Takes over the fields and operations of base class B: registered already (its table is
    /// linked as the base), or at least reflected with a static B::Reflect.
    template <class B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "B must be a base of T");
        const TypeInfo* base = registry_->Find<B>();
        std::unique_ptr<TypeInfo> scratch;
        if (base) {
            info_->base = base;
        } else if constexpr (detail::HasReflect<B>) {
            scratch = std::make_unique<TypeInfo>("", typeid(B), info_->kind);
            TypeBuilder<B> builder(*scratch, *registry_);
            B::Reflect(builder);
            base = scratch.get();
        } else {
            throw std::logic_error("Base: register the base class before '" + info_->name + "'");
        }
        for (const FieldInfo& f : base->fields) {
            FieldInfo field;
            field.name = f.name;
            field.schema = f.schema;
            field.range = f.range;
            // The base's functions take a B*; ours get a T*: adjust between them.
            field.read = [read = f.read](void* object, const Json& json, ReadContext& ctx) {
                read(static_cast<B*>(static_cast<T*>(object)), json, ctx);
            };
            field.copy = [copy = f.copy](const void* from, void* to, CloneContext& clone) {
                copy(static_cast<const B*>(static_cast<const T*>(from)),
                     static_cast<B*>(static_cast<T*>(to)), clone);
            };
            AddField(std::move(field));
        }
        // Operations take the Object and cast to their own class, so they carry over as they are.
        for (const OperationInfo& op : base->operations)
            AddOperation(op);
        return *this;
    }

    TypeInfo& Info() { return *info_; }

  private:
    void AddField(FieldInfo field) {
        if (info_->FindField(field.name))
            throw std::logic_error("field '" + field.name + "' registered twice on " + info_->name);
        info_->fields.push_back(std::move(field));
    }
    void AddOperation(OperationInfo op) {
        if (info_->FindOperation(op.name))
            throw std::logic_error("operation '" + op.name + "' registered twice on " +
                                   info_->name);
        info_->operations.push_back(std::move(op));
    }

    TypeInfo* info_;
    TypeRegistry* registry_;
};

// ---------------------------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------------------------

namespace detail {
/// Gives a component type without a registered base the operations of Component itself.
void InheritComponentBase(TypeInfo& info);

template <class T>
using ReflectFn = std::function<void(TypeBuilder<T>&)>;

template <class T>
const TypeInfo& Register(std::string_view name, TypeKind kind, const ReflectFn<T>& reflect) {
    TypeRegistry& registry = TypeRegistry::Instance();
    bool existed = false;
    TypeInfo& info = registry.AddType(name, typeid(T), kind, existed);
    if (existed) return info;
    if constexpr (std::is_base_of_v<Object, T>) {
        info.fromObject = [](Object& object) -> void* { return static_cast<T*>(&object); };
        info.isInstance = [](const Object& object) {
            return dynamic_cast<const T*>(&object) != nullptr;
        };
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            info.create = [] {
                auto made = std::make_unique<T>();
                if constexpr (std::is_base_of_v<Component, T>) made->SetHookMask(HookMaskOf<T>());
                return std::unique_ptr<Object>(std::move(made));
            };
    }
    TypeBuilder<T> builder(info, registry);
    if (reflect) {
        reflect(builder);
    } else if constexpr (HasReflect<T>) {
        T::Reflect(builder);
    }
    if (kind == TypeKind::Component && !info.base) InheritComponentBase(info);
    return info;
}
}  // namespace detail

/// A component type, created by name from templates and scenes. Needs a default constructor
/// to be created from content (an abstract base registers only its table).
template <class T>
const TypeInfo& RegisterComponent(std::string_view name, const detail::ReflectFn<T>& reflect = {}) {
    static_assert(std::is_base_of_v<Component, T>, "RegisterComponent needs a Component");
    return detail::Register<T>(name, TypeKind::Component, reflect);
}

/// A data asset type, named by the "type" key of files under content/data/.
template <class T>
const TypeInfo& RegisterAsset(std::string_view name, const detail::ReflectFn<T>& reflect = {}) {
    static_assert(std::is_base_of_v<DataAsset, T>, "RegisterAsset needs a DataAsset");
    return detail::Register<T>(name, TypeKind::DataAsset, reflect);
}

/// A plain struct used as a field value (a JSON object of its fields).
template <class T>
const TypeInfo& RegisterStruct(std::string_view name, const detail::ReflectFn<T>& reflect = {}) {
    static_assert(!std::is_base_of_v<Object, T>, "RegisterStruct is for plain values");
    static_assert(HasCodec<T>,
                  "a struct without a static Reflect needs `template <> struct Codec<T> : "
                  "StructCodec<T> {};`");
    return detail::Register<T>(name, TypeKind::Struct, reflect);
}

/// An enum, written in content by value name: RegisterEnum<GateAction>("GateAction",
/// {{"ADD", GateAction::ADD}, {"SUBTRACT", GateAction::SUBTRACT}}).
template <class E>
const EnumInfo& RegisterEnum(std::string_view name,
                             std::initializer_list<std::pair<std::string_view, E>> values) {
    static_assert(std::is_enum_v<E>, "RegisterEnum needs an enum");
    bool existed = false;
    EnumInfo& info = TypeRegistry::Instance().AddEnum(name, typeid(E), existed);
    if (!existed) {
        for (const auto& [valueName, value] : values)
            info.values.emplace_back(std::string(valueName), static_cast<int64_t>(value));
    }
    return info;
}

}  // namespace em
