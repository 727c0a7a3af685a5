/*
 * Turns the "window" object of project.json into a DisplaySettings, starting from the struct's
 * defaults and overwriting a setting only once its value has passed its checks.
 * LoadDisplaySettings parses the file and hands the object to ReadDisplaySettings, which goes
 * through it key by key and reports problems through the ReadContext instead of stopping at the
 * first. SizeFor then answers from the filled struct.
 */
#include "platform/content/display_settings.h"

#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "platform/content/content_error.h"

namespace em {
namespace {

constexpr int kLargestSide = 16384;

// A [width, height] pair of whole positive numbers.
bool ReadSize(const Json& json, glm::ivec2& out, ReadContext& ctx) {
    // The array length is tested before json[0] and json[1] are touched, and both types before
    // get<int>(), which throws on a string. A float such as 540.0 is refused as well.
    if (!json.is_array() || json.size() != 2 || !json[0].is_number_integer() ||
        !json[1].is_number_integer()) {
        ctx.Expected("a size [width, height] in whole points", json);
        return false;
    }
    const glm::ivec2 size(json[0].get<int>(), json[1].get<int>());
    // Both bounds are inclusive: [1, 16384] passes, [0, 720] is an error. `out` is written only
    // after this check, so a refused pair leaves the caller's size as it was.
    if (size.x < 1 || size.y < 1 || size.x > kLargestSide || size.y > kLargestSide) {
        ctx.Error(fmt::format("size {}x{} is outside 1..{}", size.x, size.y, kLargestSide));
        return false;
    }
    out = size;
    return true;
}

}  // namespace

glm::ivec2 DisplaySettings::SizeFor(std::string_view scene) const {
    // The first entry with exactly this name wins.
    for (const auto& [name, sceneSize] : sceneSizes)
        if (name == scene) return sceneSize;
    return size;
}

void ReadDisplaySettings(const Json& json, DisplaySettings& out, ReadContext& ctx) {
    if (!json.is_object()) {
        ctx.Expected("an object {\"size\": [w, h], ...}", json);
        return;
    }
    // A bad value costs only its own key: {"msaa": 32, "shadows": false} reports msaa, leaves it
    // unchanged and still turns shadows off.
    for (auto it = json.begin(); it != json.end(); ++it) {
        // Named so that it lives until the iteration ends, `continue` included; an unnamed
        // temporary would be gone before the value is read.
        auto scope = ctx.Enter(it.key());
        const std::string& key = it.key();
        const Json& value = *it;
        if (key == "size") {
            ReadSize(value, out.size, ctx);
        } else if (key == "resizable" || key == "shadows") {
            if (!value.is_boolean()) {
                ctx.Expected("true or false", value);
                continue;
            }
            (key == "resizable" ? out.resizable : out.shadows) = value.get<bool>();
        } else if (key == "msaa") {
            if (!value.is_number_integer() || value.get<int>() < 0 || value.get<int>() > 16) {
                ctx.Expected("a sample count 0..16 (0 is off)", value);
                continue;
            }
            out.msaa = value.get<int>();
        } else if (key == "aa") {
            const std::string name = value.is_string() ? value.get<std::string>() : "";
            if (name != "auto" && name != "fxaa" && name != "msaa" && name != "off") {
                ctx.Expected("\"auto\", \"fxaa\", \"msaa\" or \"off\"", value);
                continue;
            }
            out.antiAliasing = name;
        } else if (key == "sceneSizes") {
            if (!value.is_object()) {
                ctx.Expected("an object of scene names and sizes", value);
                continue;
            }
            for (auto scene = value.begin(); scene != value.end(); ++scene) {
                auto at = ctx.Enter(scene.key());
                glm::ivec2 size;
                // `size` holds nothing usable unless ReadSize returns true, so a refused scene
                // gets no entry and SizeFor falls back to the project's size.
                if (ReadSize(*scene, size, ctx)) out.sceneSizes.emplace_back(scene.key(), size);
            }
        } else {
            ctx.Error("unknown key '" + key +
                      "' (keys: size, resizable, aa, msaa, shadows, sceneSizes)");
        }
    }
}

DisplaySettings LoadDisplaySettings(const std::filesystem::path& contentDir,
                                    std::vector<std::string>& problems) {
    DisplaySettings settings;
    std::ifstream in(contentDir / "project.json");
    if (!in) return settings;  // content without a project file: the defaults
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions off, a syntax error gives a discarded value, which fails is_object() below
    // and so leads to the defaults.
    const Json project = Json::parse(text.str(), nullptr, /*allow_exceptions=*/false,
                                     /*ignore_comments=*/true);
    // A broken project file is reported by the content load, with the parser's details.
    if (!project.is_object() || !project.contains("window")) return settings;
    std::vector<ContentError> errors;
    ReadContext ctx("project.json", errors);
    {
        auto scope = ctx.Enter("window");
        // The const operator[] requires the key to exist; the contains() test above guarantees it.
        ReadDisplaySettings(project["window"], settings, ctx);
    }
    for (const ContentError& e : errors)
        problems.push_back(e.ToString());
    return settings;
}

}  // namespace em
