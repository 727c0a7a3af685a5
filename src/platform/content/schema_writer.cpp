/*
 * Turns the registered types and enums into draft-07 JSON Schemas and writes them out.
 * BuildContentSchemas passes one SchemaContext along, and describing fields leaves notes in it:
 * the structs chosen by a "type" key and the C++ types without a description. That makes the order
 * matter, since Definitions reads the first after its type loop and BuildContentSchemas reads the
 * second at the end. The data, template and scene schemas carry a copy of the same definitions and
 * point into it by name, while the project schema is spelled out by hand.
 */
#include "platform/content/schema_writer.h"

#include <algorithm>
#include <system_error>

#include "platform/content/field_schema.h"
#include "platform/content/reflection.h"
#include "platform/core/safe_file.h"

namespace em {

namespace {

constexpr const char* kDraft = "http://json-schema.org/draft-07/schema#";

// Points at an entry of the same document's "definitions" instead of copying it in, which is what
// lets a node hold child nodes. `name` must equal a key set in Definitions.
Json Definition(const std::string& name) {
    return Json{{"$ref", "#/definitions/" + name}};
}

// A field's own limits narrow what its type allows.
Json WithRange(Json schema, const FieldInfo& field) {
    if (!field.range) return schema;
    const auto bound = [&](const char* key, double value, bool lower) {
        // The tighter limit wins: a type minimum of 0 with a field minimum of 1 gives max(0, 1) =
        // 1, and a type maximum of 31 with a field maximum of 100 stays 31.
        if (schema.contains(key)) {
            const double old = schema[key].get<double>();
            value = lower ? std::max(old, value) : std::min(old, value);
        }
        if (schema.value("type", "") == "integer") {
            schema[key] = static_cast<int64_t>(value);
        } else {
            schema[key] = value;
        }
    };
    bound("minimum", field.range->min, true);
    bound("maximum", field.range->max, false);
    return schema;
}

Json FieldProperties(const TypeInfo& type, SchemaContext& s) {
    Json properties = Json::object();
    for (const FieldInfo& field : type.fields)
        properties[field.name] =
            field.schema ? WithRange(field.schema(s), field) : s.Anything(type.type);
    return properties;
}

// The keys a component or data asset file may hold besides its fields.
Json TypeSchema(const TypeInfo& type, SchemaContext& s) {
    Json properties = FieldProperties(type, s);
    // Unlisted keys are errors (additionalProperties below), so the keys that are not C++ fields
    // must be added here. Plain structs get no "type" at this point; Definitions adds it for those
    // chosen by type.
    if (type.kind == TypeKind::Component) {
        properties["type"] = Json{{"const", type.name}};
        properties["enabled"] = s.Bool();
    } else if (type.kind == TypeKind::DataAsset) {
        properties["type"] = Json{{"const", type.name}};
    }
    return Json{{"type", "object"},
                {"title", type.name},
                {"properties", std::move(properties)},
                {"additionalProperties", false}};
}

// A type without a create function is left out, so an editor does not offer a name that cannot be
// made. NodeSchema still accepts such types as override targets.
std::vector<std::string> Creatable(TypeKind kind) {
    std::vector<std::string> names;
    for (const TypeInfo* t : TypeRegistry::Instance().Types())
        if (t->kind == kind && t->create) names.push_back(t->name);
    return names;
}

// {"type": one of `names`, ...the fields of the type it names}
Json ChosenByType(const std::vector<std::string>& names) {
    // The "required" inside each "if" matters: "properties" alone also passes when "type" is
    // absent, and then each "then" would apply at once. A name outside the list meets no "if", so
    // only the enum below rejects it.
    Json choices = Json::array();
    for (const std::string& name : names)
        choices.push_back(
            Json{{"if", {{"required", {"type"}}, {"properties", {{"type", {{"const", name}}}}}}},
                 {"then", Definition(SchemaContext::TypeDefinition(name))}});
    return Json{{"type", "object"},
                {"required", {"type"}},
                {"properties", {{"type", {{"type", "string"}, {"enum", names}}}}},
                {"allOf", std::move(choices)}};
}

// Names go into the override patterns as literal text: "A.B" becomes "A\.B", as a bare dot would
// match any character.
std::string EscapeRegex(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

// A node's own keys, as a node and as a ":GameObject" override.
Json NodeKeys(SchemaContext& s) {
    // A name may not hold "/", because override paths use it to separate children. Scale is either
    // one number or three.
    return Json{
        {"name", {{"type", "string"}, {"pattern", "^[^/]*$"}}},
        {"tag", s.String()},
        {"layer", s.Integer(0, 31)},
        {"active", s.Bool()},
        {"position", s.Floats(3, "[x, y, z], local")},
        {"rotation", s.Rotation()},
        {"scale", {{"anyOf", {s.Number(), s.Floats(3, "[x, y, z]")}}}},
    };
}

Json NodeSchema(SchemaContext& s) {
    Json overrides{{"type", "object"}, {"additionalProperties", false}};
    // Override keys are matched by pattern since the path part is free: for a type Gate, both
    // "Gate" and "Door/Left:Gate" match "^([^:]*:)?Gate$".
    Json patterns = Json::object();
    // Any component type, abstract bases too: an override changes the first of that type.
    for (const TypeInfo* t : TypeRegistry::Instance().Types())
        if (t->kind == TypeKind::Component)
            patterns["^([^:]*:)?" + EscapeRegex(t->name) + "$"] =
                Definition(SchemaContext::TypeDefinition(t->name));
    // Unlike a component type, GameObject needs a path before the colon; a node's own keys are
    // written directly on the node.
    patterns["^[^:]+:GameObject$"] =
        Json{{"type", "object"}, {"properties", NodeKeys(s)}, {"additionalProperties", false}};
    overrides["patternProperties"] = std::move(patterns);
    overrides["description"] =
        "\"Type\", \"Child/Path:Type\" or \"Child/Path:GameObject\": the fields to change";

    Json properties = NodeKeys(s);
    properties["components"] = Json{{"type", "array"}, {"items", Definition("component")}};
    properties["children"] = Json{{"type", "array"}, {"items", Definition("node")}};
    // The path must be relative: "templates/gem.json" passes, "/templates/gem.json" does not.
    properties["template"] = Json{{"type", "string"}, {"pattern", "^[^/].*\\.json$"}};
    properties["overrides"] = std::move(overrides);
    return Json{
        {"type", "object"}, {"properties", std::move(properties)}, {"additionalProperties", false}};
}

Json Definitions(SchemaContext& s) {
    const TypeRegistry& registry = TypeRegistry::Instance();
    Json definitions = Json::object();
    for (const EnumInfo* e : registry.Enums()) {
        std::vector<std::string> names;
        for (const auto& [name, value] : e->values)
            names.push_back(name);
        Json schema = s.OneName(names);
        schema["title"] = e->name;
        definitions[SchemaContext::EnumDefinition(e->name)] = std::move(schema);
    }
    for (const TypeInfo* t : registry.Types())
        if (t->kind != TypeKind::Builtin)
            definitions[SchemaContext::TypeDefinition(t->name)] = TypeSchema(*t, s);
    // Structs chosen by a "type" key (found while the fields above were described).
    for (const std::string& name : s.Typed()) {
        const TypeInfo* t = registry.Find(name);
        if (!t) continue;
        Json schema = TypeSchema(*t, s);
        // A second definition of the same struct that also allows "type". The plain one rejects
        // that key, so both are kept, under different names.
        schema["properties"]["type"] = Json{{"const", name}};
        definitions[SchemaContext::TypedDefinition(name)] = std::move(schema);
    }
    definitions[SchemaContext::kCallbacksDefinition] = s.CallbacksDefinition();
    // "component" and "node" are the names NodeSchema and BuildContentSchemas refer to; renaming
    // one here means changing those too.
    definitions["component"] = ChosenByType(Creatable(TypeKind::Component));
    definitions["node"] = NodeSchema(s);
    return definitions;
}

// For a template the body is only a "$ref", and the definitions set beside it are what that
// pointer reaches.
Json FileSchema(const std::string& title, Json body, const Json& definitions) {
    body["$schema"] = kDraft;
    body["title"] = title;
    body["definitions"] = definitions;
    return body;
}

// The keys of project.json as content_loader.cpp and display_settings.cpp read them (not
// reflected: the shipped project file in the schema test says when the two part).
Json ProjectSchema(SchemaContext& s) {
    const Json size{{"type", "array"},
                    {"items", {{"type", "integer"}, {"minimum", 1}}},
                    {"minItems", 2},
                    {"maxItems", 2}};
    const Json window{{"type", "object"},
                      {"properties",
                       {{"size", size},
                        {"resizable", s.Bool()},
                        {"shadows", s.Bool()},
                        {"aa", s.OneName({"auto", "fxaa", "msaa", "off"})},
                        {"msaa", s.Integer(0, 16)},
                        {"sceneSizes", {{"type", "object"}, {"additionalProperties", size}}}}},
                      {"additionalProperties", false}};
    return Json{
        {"$schema", kDraft},
        {"title", "Epoch Miner project"},
        {"type", "object"},
        {"properties",
         {{"scenes",
           {{"type", "array"}, {"items", {{"type", "string"}, {"pattern", "^[^/].*\\.json$"}}}}},
          {"window", window}}},
        {"additionalProperties", false}};
}

}  // namespace

ContentSchemas BuildContentSchemas() {
    SchemaContext s;
    const Json definitions = Definitions(s);
    ContentSchemas out;
    out.files["data.schema.json"] = FileSchema(
        "Epoch Miner data asset", ChosenByType(Creatable(TypeKind::DataAsset)), definitions);
    out.files["template.schema.json"] =
        FileSchema("Epoch Miner template", Definition("node"), definitions);
    out.files["scene.schema.json"] =
        FileSchema("Epoch Miner scene",
                   Json{{"type", "object"},
                        {"properties",
                         {{"name", s.String()},
                          {"objects", {{"type", "array"}, {"items", Definition("node")}}}}},
                        {"additionalProperties", false}},
                   definitions);
    out.files["project.schema.json"] = ProjectSchema(s);
    // Read after the last schema is built, so that nothing noted on the way is missed.
    out.undescribed = s.Undescribed();
    return out;
}

// Stops at the first file that cannot be written; files written before it stay in place. `error`
// is set only on failure and must not be null then.
bool WriteContentSchemas(const std::filesystem::path& dir, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        *error = "cannot make the folder " + dir.string() + ": " + ec.message();
        return false;
    }
    // The loop's reference to `files` keeps the whole temporary ContentSchemas alive until the
    // loop ends.
    for (const auto& [name, schema] : BuildContentSchemas().files) {
        const std::string problem = WriteWholeFile(dir / name, schema.dump(2) + "\n");
        if (!problem.empty()) {
            *error = problem;
            return false;
        }
    }
    return true;
}

}  // namespace em
