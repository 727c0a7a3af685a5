// Object trees from content: nodes, components, template instances with overrides, and the
// object references resolved once a file is built.

#include <algorithm>
#include <array>

#include "platform/content/clone.h"
#include "platform/content/loader_internal.h"

namespace em::detail {

// ---------------------------------------------------------------------------------------------
// File reader: links and references
// ---------------------------------------------------------------------------------------------

FileReader::FileReader(ContentLoader& loader, std::string file, FileKind kind)
    : ReadContext(std::move(file), loader.errors), loader_(loader), kind_(kind) {}

DataAsset* FileReader::FindAsset(std::string_view name) {
    return loader_.FindAsset(name);
}

// Turns the path into a key and an absolute file, then asks the loader for the cell shared by
// links to that template. The assign callback runs only when both steps succeed, so a failed link
// leaves the field as it was. The cell's prototype may still be empty at this point; AddRoot fills
// it in.
void FileReader::LinkTemplate(std::string path, TemplateAssign assign) {
    std::string key;
    std::filesystem::path absolute;
    if (!loader_.ResolvePath(path, *this, key, absolute)) return;
    if (auto cell = loader_.LinkCell(key, absolute, *this)) assign(TemplateRef(cell));
}

// Queues the reference instead of looking it up, because the object it names may come later in the
// same file. ResolveRefs works through the queue afterwards. A leading '/' is accepted only in
// scenes.
void FileReader::DeferRef(std::string path, RefResolver resolve) {
    if (kind_ == FileKind::Asset) {
        Error("a data asset cannot reference objects ('" + path +
              "'); link assets with {\"asset\": ...} and templates with {\"template\": ...}");
        return;
    }
    if (!path.empty() && path.front() == '/' && kind_ != FileKind::Scene) {
        Error("'" + path +
              "' starts at a scene's top level, which a template does not have; write it "
              "relative to the template's root");
        return;
    }
    // Path() and the current root are stored with the entry, since both will have moved on by the
    // time it is resolved: one places the error message, the other is where a relative path
    // starts.
    pending_.push_back({std::move(path), Path(), relativeRoot_, std::move(resolve)});
}

// BuildNode calls this for each parentless object before reading its components and children, so
// references deferred inside them are tied to this root.
void FileReader::AddRoot(GameObject& root) {
    roots_.push_back(&root);
    relativeRoot_ = &root;
    // Only the first root becomes the prototype. Links handed out earlier share this cell and see
    // the object from here on.
    if (cell && roots_.size() == 1) cell->prototype = &root;
}

namespace {

// The next "/"-separated name of `path` ("" and "." name the object itself).
std::string_view NextName(std::string_view& path) {
    // "Body/Hand" returns "Body" and leaves "Hand" in path. With no slash left, substr(0, npos)
    // takes the whole text and path becomes empty, which ends the loop in Walk.
    const size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    return name;
}

// Looks at direct children only; when several share a name, the first in child order wins.
GameObject* ChildNamed(const GameObject& parent, std::string_view name) {
    for (const Transform* child : parent.GetTransform().Children())
        if (child->GetGameObject().Name() == name) return &child->GetGameObject();
    return nullptr;
}

// Walks names below `from`; on a miss, `missing` is the name not found under `parentOut`.
GameObject* Walk(GameObject* from, std::string_view path, std::string_view& missing,
                 GameObject*& parentOut) {
    // An empty path yields the starting object itself, and "./Arm//Hand" walks the same way as
    // "Arm/Hand". There is no step upwards: ".." is looked up as an ordinary child name. A null
    // start returns null without setting the two outputs, so callers that report a miss must start
    // from a real object.
    GameObject* at = from;
    while (!path.empty() && at) {
        const std::string_view name = NextName(path);
        if (name.empty() || name == ".") continue;
        GameObject* next = ChildNamed(*at, name);
        if (!next) {
            // This is a view into the caller's path text, which must outlive its use in the error
            // message.
            missing = name;
            parentOut = at;
        }
        at = next;
    }
    return at;
}

}  // namespace

// "/Level/Door" picks the top-level object "Level" and walks "Door" below it; "Door" alone is
// walked from the root the reference was written under. Returns nullptr on a miss.
GameObject* FileReader::FindObject(const PendingRef& ref) {
    std::string_view path = ref.path;
    GameObject* start = ref.relativeRoot;
    if (!path.empty() && path.front() == '/') {
        path.remove_prefix(1);
        const std::string_view top = NextName(path);
        // Cleared so that an unknown top-level name is reported rather than falling back to the
        // relative root. Among roots with equal names the first one added is used.
        start = nullptr;
        for (size_t i = 0; i < roots_.size() && !start; ++i)
            if (roots_[i]->Name() == top) start = roots_[i];
        if (!start) {
            Error("dangling reference '" + ref.path + "': the scene has no top-level object '" +
                  std::string(top) + "'");
            return nullptr;
        }
    }
    if (!start) return nullptr;  // the file's root failed to build; that error is reported
    std::string_view missing;
    GameObject* parent = nullptr;
    GameObject* found = Walk(start, path, missing, parent);
    if (!found)
        Error("dangling reference '" + ref.path + "': '" + std::string(parent->Name()) +
              "' has no child '" + std::string(missing) + "'");
    return found;
}

void FileReader::ResolveRefs() {
    // By index, on a copy: a resolver may defer more (a callback's object argument).
    for (size_t i = 0; i < pending_.size(); ++i) {
        PendingRef ref = pending_[i];
        auto scope = At(ref.jsonPath);
        // Restores the root the reference was written under, so anything its resolver defers is
        // relative to that same root.
        relativeRoot_ = ref.relativeRoot;
        if (GameObject* found = FindObject(ref)) ref.resolve(*found, *this);
    }
    pending_.clear();
}

// ---------------------------------------------------------------------------------------------
// Nodes
// ---------------------------------------------------------------------------------------------

namespace {

// BuildNode reports a key missing from this list as unknown, so a new key has to be added here as
// well as where it is handled. The last four are read by BuildNode itself, the others by
// ApplyObjectKey.
constexpr std::array<std::string_view, 11> kNodeKeys = {
    "name",  "tag",        "layer",    "active",   "position", "rotation",
    "scale", "components", "children", "template", "overrides"};

// The keys that set an object's own properties; false when `key` is none of them.
bool ApplyObjectKey(const std::string& key, const Json& value, GameObject& object,
                    ReadContext& ctx) {
    auto scope = ctx.Enter(key);
    if (key == "name") {
        std::string name;
        Codec<std::string>::Read(value, name, ctx);
        if (name.find('/') != std::string::npos) {
            ctx.Error("object name '" + name + "' contains '/', which separates reference paths");
        } else if (value.is_string()) {
            // A value that is not a string never gets here, so the object keeps its current name
            // instead of being given an empty one.
            object.SetName(std::move(name));
        }
    } else if (key == "tag") {
        // Starting from the current value means that whatever the read leaves untouched stays as
        // it was, which matters when the object is a template copy. The active flag and the
        // transform keys below do the same.
        std::string tag = object.Tag();
        Codec<std::string>::Read(value, tag, ctx);
        object.SetTag(std::move(tag));
    } else if (key == "layer") {
        // Layer is set only when the read succeeds, so this 0 is not applied as a fallback.
        int64_t layer = 0;
        // Physics layers are bits of a 32-bit mask.
        if (ReadInteger(value, 0, 31, layer, ctx)) object.SetLayer(static_cast<int>(layer));
    } else if (key == "active") {
        bool active = object.ActiveSelf();
        Codec<bool>::Read(value, active, ctx);
        object.SetActive(active);
    } else if (key == "position") {
        glm::vec3 p = object.GetTransform().LocalPosition();
        Codec<glm::vec3>::Read(value, p, ctx);
        object.GetTransform().SetLocalPosition(p);
    } else if (key == "rotation") {
        glm::quat q = object.GetTransform().LocalRotation();
        Codec<glm::quat>::Read(value, q, ctx);
        object.GetTransform().SetLocalRotation(q);
    } else if (key == "scale") {
        glm::vec3 s = object.GetTransform().LocalScale();
        // "scale": 2 gives (2, 2, 2); other forms go through the vector reader.
        if (value.is_number()) {
            s = glm::vec3(value.get<float>());  // one number: uniform scale
        } else {
            Codec<glm::vec3>::Read(value, s, ctx);
        }
        object.GetTransform().SetLocalScale(s);
    } else {
        // ApplyOverrides reports this as an unknown key. BuildNode ignores it, having checked the
        // key names beforehand.
        return false;
    }
    return true;
}

std::string_view KindName(TypeKind kind) {
    switch (kind) {
        case TypeKind::Component:
            return "component";
        case TypeKind::DataAsset:
            return "data asset";
        case TypeKind::Struct:
            return "struct";
        case TypeKind::Builtin:
            return "built-in";
    }
    return "?";
}

// The registry also holds assets, structs and built-ins, so a name that is found can still be the
// wrong kind. Both failures are reported here, and callers just skip the entry on nullptr.
const TypeInfo* FindComponentType(const std::string& name, ReadContext& ctx) {
    const TypeInfo* type = TypeRegistry::Instance().Find(name);
    if (!type) {
        ctx.Error("unknown component type '" + name + "'");
        return nullptr;
    }
    if (type->kind != TypeKind::Component) {
        ctx.Error("'" + name + "' is a " + std::string(KindName(type->kind)) +
                  " type, not a component");
        return nullptr;
    }
    return type;
}

// A component's keys: "type" (read by the caller; not in an override), "enabled", its fields.
void ReadComponentBody(const Json& body, Component& component, const TypeInfo& type,
                       bool isOverride, ReadContext& ctx) {
    if (body.contains("enabled")) {
        auto scope = ctx.Enter("enabled");
        bool enabled = component.Enabled();
        Codec<bool>::Read(body["enabled"], enabled, ctx);
        component.SetEnabled(enabled);
    }
    // The last argument lists keys handled outside the type's field table. An override leaves out
    // "type", because its own key has already named the component.
    if (isOverride) {
        ReadFields(type, type.fromObject(component), body, ctx, {"enabled"});
    } else {
        ReadFields(type, type.fromObject(component), body, ctx, {"type", "enabled"});
    }
}

}  // namespace

// Creates an empty object or copies a template, then applies the node's own keys, overrides,
// components and children in that order, calling itself for each child. Returns nullptr when the
// node is not an object or its template cannot be had; other errors are reported and building goes
// on.
GameObject* ContentLoader::BuildNode(const Json& node, Transform* parent, FileReader& reader,
                                     std::string_view defaultName) {
    if (!node.is_object()) {
        reader.Expected("an object {\"name\": ..., \"components\": [...]}", node);
        return nullptr;
    }
    for (auto it = node.begin(); it != node.end(); ++it) {
        if (std::find(kNodeKeys.begin(), kNodeKeys.end(), it.key()) != kNodeKeys.end()) continue;
        auto scope = reader.Enter(it.key());
        reader.Error("unknown key '" + it.key() +
                     "' on an object (keys: name, tag, layer, active, position, rotation, "
                     "scale, components, children, template, overrides)");
    }

    GameObject* object = nullptr;
    const bool isInstance = node.contains("template");
    if (isInstance) {
        auto scope = reader.Enter("template");
        const Json& path = node["template"];
        if (!path.is_string()) {
            reader.Expected("a template file path", path);
            return nullptr;
        }
        const GameObject* prototype = RequireTemplate(path.get<std::string>(), reader);
        // With no prototype to copy, the whole node is left out, along with any children written
        // in it.
        if (!prototype) return nullptr;
        // The prototype is complete and resolved: its inner references land in this copy.
        CloneResult clone = CloneTrees({prototype}, Storage(), parent);
        ActivateClones(clone);
        // One prototype went in, so its copy is the first root.
        object = clone.roots.front();
    } else {
        // Reported only: the object is still built, and the block further down skips the overrides
        // because this is not an instance.
        if (node.contains("overrides")) {
            auto scope = reader.Enter("overrides");
            reader.Error(
                "\"overrides\" change a template instance: this object has no "
                "\"template\"");
        }
        // The default name stays only if the node supplies no usable "name".
        object = Storage().CreateObject(std::string(defaultName), parent);
    }
    // Must come before components and children are read, as their references take the current
    // root. A child does not register itself, so a relative path written in it starts at the
    // top-level object, not at the child.
    if (!parent) reader.AddRoot(*object);

    for (auto it = node.begin(); it != node.end(); ++it)
        ApplyObjectKey(it.key(), it.value(), *object, reader);
    // Runs before the node's own components and children are added, so overrides reach only what
    // the template copy brought along.
    if (isInstance && node.contains("overrides")) {
        auto scope = reader.Enter("overrides");
        ApplyOverrides(node["overrides"], *object, reader);
    }
    // On an instance these are added to the copied components; they do not replace them.
    if (node.contains("components")) {
        auto scope = reader.Enter("components");
        BuildComponents(node["components"], *object, reader);
    }
    if (node.contains("children")) {
        auto scope = reader.Enter("children");
        const Json& children = node["children"];
        if (!children.is_array()) {
            reader.Expected("an array of objects", children);
        } else {
            for (size_t i = 0; i < children.size(); ++i) {
                auto element = reader.Enter(i);
                // The result is not needed: a child that fails to build does not stop its
                // siblings.
                BuildNode(children[i], &object->GetTransform(), reader, "GameObject");
            }
        }
    }
    return object;
}

// Attaches components in list order. A faulty entry is reported and skipped, and the rest are
// still built.
void ContentLoader::BuildComponents(const Json& list, GameObject& object, FileReader& reader) {
    if (!list.is_array()) {
        reader.Expected("an array of components", list);
        return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        auto element = reader.Enter(i);
        const Json& body = list[i];
        if (!body.is_object()) {
            reader.Expected("a component {\"type\": \"TypeName\", ...fields}", body);
            continue;
        }
        // Declared outside the block so that the "type" scope closes before the fields are read;
        // otherwise their errors would be placed under "type".
        const TypeInfo* type = nullptr;
        {
            auto scope = reader.Enter("type");
            if (!body.contains("type") || !body["type"].is_string()) {
                // An absent key is replaced by a null value here, so the constant object is not
                // indexed with a key it lacks.
                reader.Expected("the component's type name",
                                body.contains("type") ? body["type"] : Json());
                continue;
            }
            type = FindComponentType(body["type"].get<std::string>(), reader);
            if (!type) continue;
            if (!type->create) {
                reader.Error(type->name +
                             " cannot be created from content (abstract, or no default "
                             "constructor)");
                continue;
            }
        }
        // The static cast relies on FindComponentType having checked the kind. Ownership passes
        // straight from the created pointer to the new one, and then to the object through Attach.
        std::unique_ptr<Component> made(static_cast<Component*>(type->create().release()));
        Component* component = object.Attach(std::move(made), false);
        ReadComponentBody(body, *component, *type, false, reader);
    }
}

// ---------------------------------------------------------------------------------------------
// Overrides
// ---------------------------------------------------------------------------------------------

// Keys: "Type" (a component of the instance root), "Child/Path:Type" (a component of an object
// below it; the path runs through nested templates as they were copied), "Child/Path:GameObject"
// (that object's own keys). The first component of the type, or derived from it, is changed.
void ContentLoader::ApplyOverrides(const Json& overrides, GameObject& instance,
                                   FileReader& reader) {
    if (!overrides.is_object()) {
        reader.Expected("an object {\"ComponentType\": {field: value}, ...}", overrides);
        return;
    }
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        auto scope = reader.Enter(it.key());
        const std::string& key = it.key();
        // Splitting at the last colon lets object names contain colons: "Arm/Hand:Light" gives
        // path "Arm/Hand" and type "Light", "A:B:Light" gives "A:B" and "Light". Without a colon
        // the path is empty and Walk returns the instance itself.
        const size_t colon = key.rfind(':');
        const std::string path = colon == std::string::npos ? "" : key.substr(0, colon);
        const std::string typeName = colon == std::string::npos ? key : key.substr(colon + 1);
        std::string_view missing;
        GameObject* missingParent = nullptr;
        GameObject* target = Walk(&instance, path, missing, missingParent);
        if (!target) {
            reader.Error("override target '" + path + "' not found: '" +
                         std::string(missingParent->Name()) + "' has no child '" +
                         std::string(missing) + "'");
            continue;
        }
        if (!it->is_object()) {
            reader.Expected("an object of field values", *it);
            continue;
        }
        // Tested before the registry lookup, as this word stands for the object itself and not a
        // component. Components, children and nested overrides are refused here, because
        // ApplyObjectKey knows none of those keys.
        if (typeName == "GameObject") {
            for (auto field = it->begin(); field != it->end(); ++field) {
                if (!ApplyObjectKey(field.key(), field.value(), *target, reader)) {
                    auto at = reader.Enter(field.key());
                    reader.Error("unknown key '" + field.key() +
                                 "' for an object override (keys: name, tag, layer, active, "
                                 "position, rotation, scale)");
                }
            }
            continue;
        }
        const TypeInfo* type = FindComponentType(typeName, reader);
        if (!type) continue;
        Component* component = FindComponentOfType(*target, *type);
        if (!component) {
            reader.Error("'" + (path.empty() ? std::string(target->Name()) : path) + "' has no " +
                         typeName + " component to override");
            continue;
        }
        // The component may be of a type derived from the one named: read with its own table.
        const TypeInfo* actual = TypeOf(*component);
        // References written in an override are relative to the root of the file being read, even
        // when the instance sits deeper in the tree.
        ReadComponentBody(*it, *component, *actual, true, reader);
    }
}

}  // namespace em::detail
