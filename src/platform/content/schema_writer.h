#pragma once
// JSON Schemas of the content files, made from the reflection tables, so a text editor
// completes and checks data assets, templates and scenes as they are typed:
//
//   data.schema.json      content/data/**/*.json      a data asset: "type" and its fields
//   template.schema.json  content/templates/**/*.json an object tree: nodes, components, overrides
//   scene.schema.json     content/scenes/*.json       a scene: "name" and its top-level trees
//   project.schema.json   content/project.json        the scene list and the window settings
//
// Each file holds the definitions of every registered type and enum ("type.Gate",
// "enum.GateAction"), so each stands alone. docs/content-guide.md says how to wire them up.

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "platform/content/codec.h"

namespace em {

struct ContentSchemas {
    std::map<std::string, Json> files;  // file name -> schema
    /// C++ field types no schema describes (their fields take any JSON in the schemas).
    std::set<std::string> undescribed;
};

/// The schemas of everything registered so far (register the game's types first).
ContentSchemas BuildContentSchemas();

/// Writes BuildContentSchemas() into `dir` (made if missing), each file replaced whole; false
/// with the reason in `error`.
bool WriteContentSchemas(const std::filesystem::path& dir, std::string* error);

}  // namespace em
