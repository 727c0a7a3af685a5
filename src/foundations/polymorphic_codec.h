#pragma once
// Content codecs for the foundations' own field types:
//
//   std::shared_ptr<Base>   a plain object chosen by its "type" among the classes registered
//                           for Base: {"type": "IntConditionData", "m_Data": {...}}, or null.
//                           Used for preprocessors, initialisations, state behaviours and
//                           transition conditions. Clones share the object (these live in data
//                           assets, which are never cloned).
//   accessors               the key string: "Score", or {"dataKey": "Score"}
//
//   RegisterPolymorphic<IStateBehaviour, BasicStateBehaviour>("BasicStateBehaviour",
//       [](TypeBuilder<BasicStateBehaviour>& t) { ... });

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "foundations/data_accessor.h"
#include "platform/content/codec.h"
#include "platform/content/field_schema.h"
#include "platform/content/reflection.h"

namespace em {

/// The classes content may name for a field holding a std::shared_ptr<Base>.
template <class Base>
class PolymorphicTypes {
  public:
    struct Entry {
        const TypeInfo* info = nullptr;                // fields of the concrete class
        std::shared_ptr<Base> (*create)() = nullptr;   // a default instance
        void* (*fieldObject)(Base& object) = nullptr;  // what the field functions take
    };

    static const Entry* Find(std::string_view name) {
        auto it = Types().find(name);
        return it != Types().end() ? &it->second : nullptr;
    }
    /// "BasicStateBehaviour, NestedState" for error messages.
    static std::string Names() {
        std::string names;
        for (const auto& [name, entry] : Types())
            names += (names.empty() ? "" : ", ") + name;
        return names.empty() ? "none registered" : names;
    }
    static std::map<std::string, Entry, std::less<>>& Types() {
        static std::map<std::string, Entry, std::less<>> types;
        return types;
    }
};

/// Makes `D` available under `name` wherever content holds a std::shared_ptr<Base>. Its
/// fields come from `reflect` (or D::Reflect). Registering again does nothing.
template <class Base, class D>
void RegisterPolymorphic(std::string_view name, const detail::ReflectFn<D>& reflect = {}) {
    static_assert(std::is_base_of_v<Base, D> && !std::is_abstract_v<D>,
                  "D must be a concrete class derived from Base");
    const TypeInfo& info = detail::Register<D>(name, TypeKind::Struct, reflect);
    typename PolymorphicTypes<Base>::Entry entry;
    entry.info = &info;
    entry.create = [] { return std::shared_ptr<Base>(std::make_shared<D>()); };
    entry.fieldObject = [](Base& object) -> void* { return static_cast<D*>(&object); };
    PolymorphicTypes<Base>::Types().try_emplace(std::string(name), entry);
}

template <class Base>
requires std::is_polymorphic_v<Base>
struct Codec<std::shared_ptr<Base>> {
    static void Read(const Json& json, std::shared_ptr<Base>& out, ReadContext& ctx) {
        if (json.is_null()) {
            out = nullptr;
            return;
        }
        if (!json.is_object() || !json.contains("type") || !json["type"].is_string()) {
            ctx.Expected("an object {\"type\": \"" + FirstName() + "\", ...fields} or null", json);
            return;
        }
        const std::string typeName = json["type"].get<std::string>();
        const auto* entry = PolymorphicTypes<Base>::Find(typeName);
        if (!entry) {
            auto scope = ctx.Enter("type");
            ctx.Error("unknown type '" + typeName +
                      "' here (types: " + PolymorphicTypes<Base>::Names() + ")");
            return;
        }
        std::shared_ptr<Base> made = entry->create();
        detail::ReadFields(*entry->info, entry->fieldObject(*made), json, ctx, {"type"});
        out = std::move(made);
    }

    static Json Schema(SchemaContext& s) {
        std::vector<std::string> names;
        for (const auto& [name, entry] : PolymorphicTypes<Base>::Types())
            names.push_back(name);
        return s.Polymorphic(names);
    }

  private:
    static std::string FirstName() {
        const auto& types = PolymorphicTypes<Base>::Types();
        return types.empty() ? std::string("TypeName") : types.begin()->first;
    }
};

template <class A>
requires std::derived_from<A, DataAccessor<void>>
struct Codec<A> {
    static void Read(const Json& json, A& out, ReadContext& ctx) {
        if (json.is_string()) {
            out.dataKey = json.get<std::string>();
            return;
        }
        if (json.is_object() && json.size() == 1 && json.contains("dataKey") &&
            json["dataKey"].is_string()) {
            out.dataKey = json["dataKey"].get<std::string>();
            return;
        }
        ctx.Expected("a data key \"Name\" or {\"dataKey\": \"Name\"}", json);
    }
    static Json Schema(SchemaContext& s) {
        return s.AnyOf({s.String(), s.Object({{"dataKey", s.String()}}, {"dataKey"})});
    }
};

}  // namespace em
