// The schemas `epoch-miner --schema DIR` writes for editors: they describe every field type,
// accept every shipped content file and refuse broken ones (checked with python3-jsonschema).

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "common/temp_folder.h"
#include "platform/content/schema_writer.h"

namespace em {
namespace {

namespace fs = std::filesystem;

// Runs `command`; its exit status and what it printed (stdout and stderr).
std::pair<int, std::string> Shell(const std::string& command) {
    // Standard error is merged into the pipe, so a failed check can print the program's complaint
    // along with its normal output.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return {-1, {}};
    std::string out;
    char buffer[4096];
    // Reads until the command closes its output. Draining the pipe before pclose matters: a
    // command that filled it would otherwise block while this side waited for it to end.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    // pclose gives the raw wait status, not the exit code: on Linux an exit with 3 arrives as 768.
    // Comparing with 0 works directly; other codes need WEXITSTATUS.
    return {pclose(pipe), out};
}

TEST(ContentSchema, EveryFieldTypeOfTheGameIsDescribed) {
    // The schemas are built from the registered types, so registration has to come first.
    app::RegisterGameTypes();
    const ContentSchemas schemas = BuildContentSchemas();
    // The names are joined into one string so that a failure lists every undescribed type at once.
    std::string undescribed;
    for (const std::string& type : schemas.undescribed)
        undescribed += type + " ";
    EXPECT_EQ(undescribed, "") << "these field types take any JSON in the schemas: give their "
                                  "codecs a Schema (platform/content/field_schema.h)";
    // A field's own limits reach the schema.
    const Json& maxParticles = schemas.files.at(
        "template.schema.json")["definitions"]["type.ParticleSystem"]["properties"]["maxParticles"];
    // The fallback of -1 stands for a missing limit. With 0 as the fallback, a schema that lost
    // its minimum would still pass.
    EXPECT_EQ(maxParticles.value("minimum", -1), 0);
    EXPECT_EQ(maxParticles.value("maximum", -1), 100000);
}

// The name becomes the file name, name.json, in one shared folder, so it must be unique: a
// repeated name would overwrite the earlier file's text. The schema is the kind the file is
// checked against.
struct Fixture {
    const char* name;
    const char* schema;
    const char* text;
};

// Each of these is refused by the loader; the schemas must refuse them too.
const Fixture kBroken[] = {
    {"enum_name", "template",
     R"({"components": [{"type": "GateArea", "leftGateParameters": {"_gateAction": "ADDD"}}]})"},
    {"unknown_field", "template",
     R"({"components": [{"type": "GateArea", "leftGat": {"ref": "Left"}}]})"},
    {"unknown_component", "template", R"({"components": [{"type": "NoSuchThing"}]})"},
    {"outside_limits", "template",
     R"({"components": [{"type": "ParticleSystem", "maxParticles": 200000}]})"},
    {"ref_to_wrong_component", "template",
     R"({"components": [{"type": "GateArea", "leftGate": {"ref": "L", "component": "ParticleSystem"}}]})"},
    {"find_wrong_type", "template",
     R"({"components": [{"type": "GateArea", "leftGate": {"find": "GateArea"}}]})"},
    {"override_field", "template",
     R"({"template": "templates/track/value_gate.json", "overrides": {"Gate": {"nope": 1}}})"},
    {"node_key", "template", R"({"name": "A", "postion": [0, 0, 0]})"},
    {"wrong_kind", "data", R"({"type": "LevelData", "isLooped": "yes"})"},
    {"asset_type", "data", R"({"type": "NoSuchAsset"})"},
    {"callback_call", "template",
     R"({"components": [{"type": "Gate", "onTriggered": [{"target": {"ref": "."}, "call": "Explod"}]}]})"},
    {"scene_key", "scene", R"({"name": "S", "object": []})"},
    {"project_msaa", "project", R"({"window": {"msaa": 17}})"},
};

// The program writes the schemas, the test lists files with the verdict expected for each, and a
// Python script does the checking. Using an independent validator tests the schemas as an editor
// would apply them, without the game's own loader.
TEST(ContentSchema, WrittenSchemasAcceptTheShippedContentAndRefuseBrokenFiles) {
    const fs::path dir = test::FreshFolder("em-content-schema");
    const auto [status, out] =
        Shell(std::string(EM_BINARY_DIR) + "/epoch-miner --schema " + (dir / "schemas").string());
    ASSERT_EQ(status, 0) << out;

    const fs::path content = fs::path(EM_SOURCE_DIR) / "content";
    Json manifest = Json::array();
    // Adds one manifest entry; `valid` is the expected verdict, true for shipped files and false
    // for the broken ones.
    const auto add = [&](const fs::path& file, const char* schema, bool valid) {
        manifest.push_back({{"file", file.string()}, {"schema", schema}, {"valid", valid}});
    };
    // Data and templates are searched through their subfolders, while scenes are taken only from
    // the top of their folder. The folder decides which schema applies.
    for (const auto& [folder, schema] : {std::pair{"data", "data"}, {"templates", "template"}})
        for (const auto& entry : fs::recursive_directory_iterator(content / folder))
            if (entry.path().extension() == ".json") add(entry.path(), schema, true);
    for (const auto& entry : fs::directory_iterator(content / "scenes"))
        if (entry.path().extension() == ".json") add(entry.path(), "scene", true);
    add(content / "project.json", "project", true);
    // Counted before the broken files are added, so that they cannot help reach the minimum below.
    const size_t shipped = manifest.size();
    for (const Fixture& f : kBroken) {
        const fs::path file = dir / (std::string(f.name) + ".json");
        std::ofstream(file) << f.text;
        add(file, f.schema, false);
    }
    // Guards against an empty pass: if the content moved and the searches found next to nothing,
    // the validator would have little to refuse.
    ASSERT_GT(shipped, 100u);
    // The temporary stream closes at the end of the statement, so the manifest is complete before
    // Python opens it.
    std::ofstream(dir / "manifest.json") << manifest.dump();

    // Debian's interpreter and its python3-jsonschema, whatever else is first on the PATH.
    const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    const auto [checked, report] =
        Shell(python + " " + std::string(EM_SOURCE_DIR) + "/tests/app/validate_content.py " +
              (dir / "schemas").string() + " " + (dir / "manifest.json").string());
    // The raw status is 0 only when the script ended normally with exit code 0; its report is
    // printed otherwise.
    EXPECT_EQ(checked, 0) << report;
    fs::remove_all(dir);
}

// Asks for a folder below a plain file. That cannot be created by any user, whereas a folder made
// read-only would not stop root.
TEST(ContentSchema, AFolderThatCannotBeMadeIsSaid) {
    const fs::path dir = test::FreshFolder("em-content-schema-file");
    std::ofstream(dir / "plain") << "a file, not a folder";
    const auto [status, out] = Shell(std::string(EM_BINARY_DIR) + "/epoch-miner --schema " +
                                     (dir / "plain" / "schemas").string());
    // The code is unpacked from the wait status, so this expects the program itself to exit with
    // 3.
    EXPECT_EQ(WEXITSTATUS(status), 3) << out;
    EXPECT_NE(out.find("plain"), std::string::npos) << out;
    fs::remove_all(dir);
}

}  // namespace
}  // namespace em
