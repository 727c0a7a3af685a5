#pragma once
// How the game's window opens, from the "window" object of content/project.json:
//
//   "window": { "size": [540, 960], "resizable": true, "aa": "auto", "msaa": 4, "shadows": true,
//               "sceneSizes": { "Sandbox": [1280, 720] } }
//
// The project's size is the game's (portrait); a scene named in "sceneSizes" opens at its own
// size instead when a run starts in it (the landscape sandboxes).

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/content/codec.h"

namespace em {

struct DisplaySettings {
    /// Client size in screen points, width x height.
    glm::ivec2 size{540, 960};
    /// The player may resize the window (the picture widens or letterboxes, never stretches).
    bool resizable = true;
    /// Anti-aliasing of the 3D pass: "fxaa" (a filter over the finished picture), "msaa"
    /// (multisampling with `msaa` samples), "off", or "auto": the filter on software GL, where
    /// multisampling costs the most, multisampling elsewhere.
    std::string antiAliasing = "auto";
    /// Multisample anti-aliasing samples of the 3D pass; 0 is off.
    int msaa = 4;
    /// The sun may cast shadows.
    bool shadows = true;
    /// Sizes of scenes that open differently (by scene name).
    std::vector<std::pair<std::string, glm::ivec2>> sceneSizes;

    /// The size a run starting in `scene` opens at.
    glm::ivec2 SizeFor(std::string_view scene) const;
};

/// Reads the "window" object into `out`, reporting every problem through `ctx`.
void ReadDisplaySettings(const Json& json, DisplaySettings& out, ReadContext& ctx);

/// The window settings of contentDir/project.json, read before the content loads (defaults when
/// it has none). Problems go to `problems`, each naming project.json and the key; the settings
/// read up to them are kept.
DisplaySettings LoadDisplaySettings(const std::filesystem::path& contentDir,
                                    std::vector<std::string>& problems);

}  // namespace em
