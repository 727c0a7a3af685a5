/*
 * Keeps the process-wide tables of registered types and enums and answers questions about them.
 * The registration templates call AddType or AddEnum to get a table and fill it only when it did
 * not exist yet; component types without a registered base are then finished by
 * InheritComponentBase. Lookups go by content name, by C++ type or from a live object, and hand
 * out pointers to the same tables. The name lists, signatures and TypeNameOf supply text for
 * messages.
 */
#include "platform/content/reflection.h"

#include <cxxabi.h>

#include <fmt/format.h>

#include <cstdlib>

#include "platform/content/codec.h"

namespace em {

// Both limits are allowed: with a range of 0 to 1, the value 1 passes, while 1.5 records an error
// and returns false, so the wrapped reader is not run and the field keeps its value.
bool detail::CheckRange(const Json& json, FieldRange range, ReadContext& ctx) {
    if (!json.is_number()) return true;  // not a number: the field's own reader says so
    const double value = json.get<double>();
    if (value >= range.min && value <= range.max) return true;
    ctx.Error(fmt::format("{} is outside the limits of this field, {} to {}", json.dump(),
                          range.min, range.max));
    return false;
}

// ---------------------------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------------------------

std::string_view ArgKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None:
            return "none";
        case ArgKind::Bool:
            return "bool";
        case ArgKind::Int:
            return "int";
        case ArgKind::Float:
            return "float";
        case ArgKind::String:
            return "string";
        case ArgKind::Object:
            return "object";
    }
    return "?";
}

std::string OperationInfo::Signature() const {
    if (arg == ArgKind::None) return name + "()";
    return name + "(" + std::string(ArgKindName(arg)) + ")";
}

std::string EnumInfo::ValueNames() const {
    std::string s;
    for (const auto& [valueName, value] : values)
        s += (s.empty() ? "" : ", ") + valueName;
    return s;
}

// No walk up the base chain is needed, because inherited fields were copied into this list. The
// pointer returned points into the vector, so adding a field afterwards may invalidate it.
const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    for (const FieldInfo& f : fields)
        if (f.name == fieldName) return &f;
    return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view operationName) const {
    for (const OperationInfo& op : operations)
        if (op.name == operationName) return &op;
    return nullptr;
}

// Compares table addresses, which works because a C++ type has one table in the registry. The walk
// starts at this type, so a type is also itself. A base that was only reflected, not registered,
// is not linked and is not found here.
bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

std::string TypeInfo::FieldNames() const {
    std::string s;
    for (const FieldInfo& f : fields)
        s += (s.empty() ? "" : ", ") + f.name;
    return s.empty() ? "none" : s;
}

std::string TypeInfo::OperationNames() const {
    std::string s;
    for (const OperationInfo& op : operations)
        s += (s.empty() ? "" : ", ") + op.Signature();
    return s.empty() ? "none" : s;
}

// ---------------------------------------------------------------------------------------------
// Registry
// ---------------------------------------------------------------------------------------------

TypeRegistry& TypeRegistry::Instance() {
    // Built on first use. The constructor must not call Instance(), which would re-enter this
    // initialisation; that is why it hands *this to the builders.
    static TypeRegistry registry;
    return registry;
}

// The platform's own types every callback can reach: a game object's SetActive and a
// component's SetEnabled, the two switches designers wire most.
TypeRegistry::TypeRegistry() {
    bool existed = false;
    TypeInfo& object = AddType("GameObject", typeid(GameObject), TypeKind::Builtin, existed);
    // The cast to the concrete class comes before the conversion to void*, since the field
    // functions cast the void* straight back to that class and could not correct a base-class
    // address.
    object.fromObject = [](Object& o) -> void* { return static_cast<GameObject*>(&o); };
    TypeBuilder<GameObject>(object, *this).Operation("SetActive", &GameObject::SetActive);

    TypeInfo& component = AddType("Component", typeid(Component), TypeKind::Component, existed);
    component.fromObject = [](Object& o) -> void* { return static_cast<Component*>(&o); };
    TypeBuilder<Component>(component, *this).Operation("SetEnabled", &Component::SetEnabled);
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it != byName_.end() ? it->second : nullptr;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it != byType_.end() ? it->second : nullptr;
}

const EnumInfo* TypeRegistry::FindEnum(std::type_index type) const {
    auto it = enumsByType_.find(type);
    return it != enumsByType_.end() ? it->second : nullptr;
}

std::vector<const TypeInfo*> TypeRegistry::Types() const {
    std::vector<const TypeInfo*> all;
    for (const auto& [name, info] : byName_)
        all.push_back(info);
    return all;
}

std::vector<const EnumInfo*> TypeRegistry::Enums() const {
    std::vector<const EnumInfo*> all;
    for (const auto& [name, info] : enumsByName_)
        all.push_back(info);
    return all;
}

TypeInfo& TypeRegistry::AddType(std::string_view name, std::type_index type, TypeKind kind,
                                bool& existed) {
    // The C++ type is looked up before the name, so registering the same pair again returns the
    // existing table instead of failing the name check below.
    if (auto it = byType_.find(type); it != byType_.end()) {
        if (it->second->name != name)
            throw std::logic_error("type registered as '" + it->second->name + "' and '" +
                                   std::string(name) + "'");
        existed = true;
        return *it->second;
    }
    // Types and enums share one set of names.
    if (byName_.count(name) || enumsByName_.count(name))
        throw std::logic_error("two types registered under the name '" + std::string(name) + "'");
    existed = false;
    // Each table is allocated on its own, so growth of the vector does not move it. The maps, the
    // base pointers and the references handed out all rely on that.
    types_.push_back(std::make_unique<TypeInfo>(std::string(name), type, kind));
    TypeInfo* info = types_.back().get();
    byName_.emplace(info->name, info);
    byType_.emplace(type, info);
    return *info;
}

EnumInfo& TypeRegistry::AddEnum(std::string_view name, std::type_index type, bool& existed) {
    if (auto it = enumsByType_.find(type); it != enumsByType_.end()) {
        existed = true;
        return *it->second;
    }
    if (byName_.count(name) || enumsByName_.count(name))
        throw std::logic_error("two types registered under the name '" + std::string(name) + "'");
    existed = false;
    enums_.push_back(std::make_unique<EnumInfo>());
    EnumInfo* info = enums_.back().get();
    // The name must be set before the map insertion, which copies it as the key.
    info->name = name;
    enumsByName_.emplace(info->name, info);
    enumsByType_.emplace(type, info);
    return *info;
}

// typeid gives the dynamic type of the object, so an unregistered class derived from a registered
// one yields nullptr, not its base's table.
const TypeInfo* TypeOf(const Object& object) {
    return TypeRegistry::Instance().Find(std::type_index(typeid(object)));
}

void detail::InheritComponentBase(TypeInfo& info) {
    const TypeInfo* component = TypeRegistry::Instance().Find<Component>();
    // Component must not become its own base: IsA would then never reach the end of the chain.
    if (&info == component) return;
    info.base = component;
    // Runs after the type's own Reflect, so an operation the type registered itself, such as its
    // own SetEnabled, is kept and the inherited one is skipped.
    for (const OperationInfo& op : component->operations)
        if (!info.FindOperation(op.name)) info.operations.push_back(op);
}

std::string detail::TypeNameOf(std::type_index type) {
    if (const TypeInfo* info = TypeRegistry::Instance().Find(type)) return info->name;
    if (const EnumInfo* info = TypeRegistry::Instance().FindEnum(type)) return info->name;
    int status = 0;
    // The demangler allocates the result with malloc, so it is copied into a string and then
    // released with free, which accepts null. If demangling fails, the raw type name is used.
    char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && readable ? readable : type.name();
    std::free(readable);
    // Only a leading namespace is cut: "em::Gate" becomes "Gate", but an "em::" inside template
    // arguments stays.
    if (name.rfind("em::", 0) == 0) name.erase(0, 4);
    return name;
}

}  // namespace em
