/*
 * Builds the JSON Schema pieces that describe field values, from plain numbers up to links,
 * callbacks and polymorphic structs. Registered enums and structs are not expanded here but named
 * by "$ref", so whoever writes the schema must supply a definition under each of those names.
 * Component, operation and type names come from the TypeRegistry at the moment of the call, so
 * types have to be registered before. Anything and Polymorphic also record names in the context;
 * those sets are complete only after every field's schema has been built.
 */
#include "platform/content/field_schema.h"

#include <set>

#include "platform/content/reflection.h"

namespace em {

namespace {

// Only writes the reference; whether a definition of that name exists is not checked.
Json Definition(const std::string& name) {
    return Json{{"$ref", "#/definitions/" + name}};
}

// Names of the registered component types that are `target` or derive from it; every
// component type when `target` is GameObject, Transform or unregistered.
std::vector<std::string> ComponentNames(std::type_index target) {
    const TypeRegistry& registry = TypeRegistry::Instance();
    const TypeInfo* wanted = registry.Find(target);
    // A target of another kind filters nothing, so the list widens to all component types instead
    // of coming out empty.
    if (wanted && wanted->kind != TypeKind::Component) wanted = nullptr;
    std::vector<std::string> names;
    for (const TypeInfo* t : registry.Types())
        if (t->kind == TypeKind::Component && (!wanted || t->IsA(*wanted)))
            names.push_back(t->name);
    return names;
}

// Callers rely on the shape: SceneRef appends a further choice to the "anyOf" array made here.
Json NullOr(Json schema) {
    return Json{{"anyOf", {Json{{"type", "null"}}, std::move(schema)}}};
}

// The object is closed: a key outside `properties` is refused, so a misspelt optional key shows up
// in the editor. An empty `required` list leaves that keyword out.
Json ObjectOf(Json properties, std::vector<std::string> required) {
    Json o{
        {"type", "object"}, {"properties", std::move(properties)}, {"additionalProperties", false}};
    if (!required.empty()) o["required"] = std::move(required);
    return o;
}

}  // namespace

Json SchemaContext::Bool() const {
    return Json{{"type", "boolean"}};
}

Json SchemaContext::Integer(int64_t min, int64_t max) const {
    return Json{{"type", "integer"}, {"minimum", min}, {"maximum", max}};
}

Json SchemaContext::Number() const {
    return Json{{"type", "number"}};
}

Json SchemaContext::String() const {
    return Json{{"type", "string"}};
}

Json SchemaContext::Floats(int count, const std::string& shape) const {
    return Json{{"type", "array"},
                {"items", {{"type", "number"}}},
                {"minItems", count},
                {"maxItems", count},
                {"description", shape}};
}

Json SchemaContext::Rotation() const {
    return Json{{"type", "array"},
                {"items", {{"type", "number"}}},
                {"minItems", 3},
                {"maxItems", 4},
                {"description", "Euler degrees [x, y, z] or a quaternion [x, y, z, w]"}};
}

// The 0..1 limit applies to the array form only. The pattern is anchored at both ends because
// schema patterns otherwise match anywhere in the string: "#FF8800" passes, "#F80" does not.
Json SchemaContext::Colour() const {
    return Json{{"anyOf",
                 {Json{{"type", "array"},
                       {"items", {{"type", "number"}, {"minimum", 0}, {"maximum", 1}}},
                       {"minItems", 3},
                       {"maxItems", 4}},
                  Json{{"type", "string"}, {"pattern", "^#([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$"}}}},
                {"description", "[r, g, b], [r, g, b, a] (0..1), \"#RRGGBB\" or \"#RRGGBBAA\""}};
}

// The array form takes two or four numbers. The length limits alone would let three through, so
// "not" excludes exactly that: [0, 1] and [0, 1, 0, 0] pass, [0, 1, 0] fails.
Json SchemaContext::Keyframe() const {
    const Json number{{"type", "number"}};
    return Json{
        {"anyOf",
         {Json{{"type", "array"},
               {"items", number},
               {"minItems", 2},
               {"maxItems", 4},
               {"not", {{"minItems", 3}, {"maxItems", 3}}}},
          ObjectOf(
              {{"time", number}, {"value", number}, {"inTangent", number}, {"outTangent", number}},
              {"time", "value"})}},
        {"description",
         "[time, value], [time, value, inTangent, outTangent] or "
         "{\"time\", \"value\", \"inTangent\"?, \"outTangent\"?}"}};
}

Json SchemaContext::Curve() const {
    return Json{{"type", "array"}, {"items", Keyframe()}};
}

Json SchemaContext::Object(Json properties, std::vector<std::string> required) const {
    return ObjectOf(std::move(properties), std::move(required));
}

Json SchemaContext::AnyOf(std::vector<Json> choices) const {
    return Json{{"anyOf", std::move(choices)}};
}

Json SchemaContext::OneName(const std::vector<std::string>& names) const {
    // The schema `false` rejects every value. In Ref this makes "component" unusable, while a link
    // with "ref" alone still passes.
    if (names.empty()) return Json(false);  // nothing fits
    return Json{{"type", "string"}, {"enum", names}};
}

// The empty object is a schema without constraints, so every value passes; the recorded type name
// is the only trace that a description is lacking.
Json SchemaContext::Anything(std::type_index type) {
    undescribed_.insert(detail::TypeNameOf(type));
    return Json::object();
}

Json SchemaContext::Enum(std::type_index type) {
    const EnumInfo* info = TypeRegistry::Instance().FindEnum(type);
    return info ? Definition(EnumDefinition(info->name)) : Anything(type);
}

// Naming the type instead of expanding its fields also lets a struct hold a list of its own type
// without endless recursion.
Json SchemaContext::Struct(std::type_index type) {
    const TypeInfo* info = TypeRegistry::Instance().Find(type);
    return info ? Definition(TypeDefinition(info->name)) : Anything(type);
}

Json SchemaContext::Ref(std::type_index target) const {
    const bool component = target != std::type_index(typeid(GameObject)) &&
                           target != std::type_index(typeid(Transform));
    Json properties{{"ref", {{"type", "string"}, {"description", "a path of object names"}}}};
    // Without this property the closed object refuses "component" altogether, as for GameObject
    // and Transform targets. Where it is present it stays optional, since only "ref" is required.
    if (component) properties["component"] = OneName(ComponentNames(target));
    Json ref = ObjectOf(std::move(properties), {"ref"});
    ref["description"] =
        "an object of this file" +
        (component ? " holding a " + detail::TypeNameOf(target) + " (or a class derived from it)"
                   : std::string());
    return NullOr(std::move(ref));
}

Json SchemaContext::SceneRef(std::type_index target) const {
    Json find = ObjectOf({{"find", OneName(ComponentNames(target))},
                          {"name", {{"type", "string"}}},
                          {"tag", {{"type", "string"}}}},
                         {"find"});
    find["description"] = "the first live " + detail::TypeNameOf(target) +
                          " (or a class derived from it) in the active scene";
    Json schema = Ref(target);
    // Ref returns {"anyOf": [null, link]}, so the find form becomes the third choice.
    schema["anyOf"].push_back(std::move(find));
    return schema;
}

// The type appears only in the description: the schema accepts any string as the name and cannot
// tell a missing asset or one of the wrong type.
Json SchemaContext::Asset(std::type_index type) const {
    Json link = ObjectOf({{"asset", {{"type", "string"}}}}, {"asset"});
    link["description"] = "the name of a data asset (its file name under data/) of type " +
                          detail::TypeNameOf(type) + " (or a class derived from it)";
    return NullOr(std::move(link));
}

Json SchemaContext::Template() const {
    // The path must not start with a slash and must end in ".json": "templates/gem.json" passes,
    // "/templates/gem.json" does not.
    Json link = ObjectOf({{"template", {{"type", "string"}, {"pattern", "^[^/].*\\.json$"}}}},
                         {"template"});
    link["description"] = "a template file, relative to the content folder";
    return NullOr(std::move(link));
}

Json SchemaContext::Callbacks() const {
    return Definition(kCallbacksDefinition);
}

Json SchemaContext::CallbacksDefinition() const {
    // The set merges operations of the same name from different types and sorts them. The list is
    // therefore not tied to the target: a call that only another type offers still passes the
    // schema.
    std::set<std::string> operations;
    for (const TypeInfo* t : TypeRegistry::Instance().Types())
        for (const OperationInfo& op : t->operations)
            operations.insert(op.name);
    const Json objectRef = ObjectOf(
        {{"ref", {{"type", "string"}}}, {"component", OneName(ComponentNames(typeid(Component)))}},
        {"ref"});
    const Json find = ObjectOf({{"find", OneName(ComponentNames(typeid(Component)))},
                                {"name", {{"type", "string"}}},
                                {"tag", {{"type", "string"}}}},
                               {"find"});
    const Json asset = ObjectOf({{"asset", {{"type", "string"}}}}, {"asset"});
    // An argument is a plain value or one of the same three links a target can be; arrays and
    // other objects are refused.
    Json arg{{"anyOf",
              {Json{{"type", {"null", "boolean", "number", "string"}}}, objectRef, find, asset}}};
    Json call = ObjectOf({{"target", {{"anyOf", {objectRef, find, asset}}}},
                          {"call", OneName({operations.begin(), operations.end()})},
                          {"arg", std::move(arg)}},
                         {"target", "call"});
    return Json{{"type", "array"}, {"items", std::move(call)}};
}

Json SchemaContext::Polymorphic(const std::vector<std::string>& typeNames) {
    // With no type to choose from, null is the only value left.
    if (typeNames.empty()) return Json{{"type", "null"}};
    Json choices = Json::array();
    for (const std::string& name : typeNames) {
        // Recorded so that the writer of the definitions knows which "typed." entries the
        // references below need.
        typed_.insert(name);
        // "required" belongs in the "if" because "properties" alone also holds for an object
        // without "type", which would then have to meet every "then". With names A and B, {"type":
        // "B"} fails A's "if", which skips A's fields, and is checked against B's definition only.
        choices.push_back(
            Json{{"if", {{"required", {"type"}}, {"properties", {{"type", {{"const", name}}}}}}},
                 {"then", Definition(TypedDefinition(name))}});
    }
    // Left open, unlike ObjectOf: "additionalProperties" would see only the "type" listed here and
    // refuse the chosen struct's own fields.
    Json object{{"type", "object"},
                {"required", {"type"}},
                {"properties", {{"type", OneName(typeNames)}}},
                {"allOf", std::move(choices)}};
    return NullOr(std::move(object));
}

}  // namespace em
