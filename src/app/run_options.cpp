/*
 * Turns command-line text into checked values and finds the folders, scene names and screen sizes
 * that the run and its help text use. ParseWhole and ParseSeed return a message beside the value,
 * empty on success, so option validators can pass it straight on. The default folders come from a
 * fixed order of candidates. ListSceneNames reads the content files directly and gives a shorter
 * or plainer list when some cannot be read.
 */
#include "app/run_options.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "platform/content/display_settings.h"
#include "platform/core/safe_file.h"

namespace em::app {

// from_chars skips no spaces and takes no plus sign, and it stops at the first character that does
// not fit, so ptr != end is what refuses "12x". Negative numbers pass: "-5" gives -5, and callers
// set their own lower limit.
std::pair<std::string, int64_t> ParseWhole(const std::string& text) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec == std::errc::result_out_of_range)
        return {"too large, got '" + text + "' (at most 9223372036854775807)", 0};
    if (ec != std::errc() || ptr != end || text.empty())
        return {"expected a whole number, got '" + text + "'", 0};
    return {"", value};
}

std::pair<std::string, uint64_t> ParseSeed(const std::string& text) {
    // Tested first to give a minus sign its own message; from_chars would refuse it for an
    // unsigned type as merely not a number.
    if (!text.empty() && text[0] == '-')
        return {"expected a seed of 0 or more, got '" + text + "'", 0};
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec == std::errc::result_out_of_range)
        return {"too large a seed, got '" + text + "' (at most 18446744073709551615)", 0};
    if (ec != std::errc() || ptr != end || text.empty())
        return {"expected a whole number as the seed, got '" + text + "'", 0};
    return {"", value};
}

namespace fs = std::filesystem;

fs::path DefaultSaveDir() {
    // A variable that is set but empty counts as unset, here and for HOME.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return fs::path(xdg) / "epoch-miner";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "epoch-miner";
    return fs::current_path() / "save";
}

fs::path DefaultContentDir() {
    // The variable wins over everything else and is returned without a look at the disk.
    if (const char* dir = std::getenv("EM_CONTENT_DIR"); dir && *dir) return dir;
    // An installed program (<prefix>/bin/epoch-miner) finds its content under the prefix, so
    // it runs without the source tree it was built from.
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Two steps up from the program: /usr/local/bin/epoch-miner gives
        // /usr/local/share/epoch-miner/content. It counts only if project.json is there, so a bare
        // folder does not hide the next candidate.
        const fs::path installed =
            exe.parent_path().parent_path() / "share" / "epoch-miner" / "content";
        if (fs::is_regular_file(installed / "project.json", ec)) return installed;
    }
#ifdef EM_SOURCE_CONTENT_DIR
    if (fs::is_directory(EM_SOURCE_CONTENT_DIR, ec)) return EM_SOURCE_CONTENT_DIR;
#endif
    return fs::current_path() / "content";
}

bool ParseSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    try {
        size_t a = 0, b = 0;
        const int w = std::stoi(text.substr(0, x), &a);
        const int h = std::stoi(text.substr(x + 1), &b);
        // Both halves must be used up: "540x960" has x = 3, a = 3 and b = 3 of 3 characters, while
        // "540x960x2" stops at b = 3 of 5 and is refused. A half without digits makes stoi throw,
        // which also ends in false.
        if (a != x || b != text.size() - x - 1) return false;
        if (w < 64 || h < 64 || w > 8192 || h > 8192) return false;
        width = w;
        height = h;
        return true;
    } catch (...) {
        return false;
    }
}

namespace {

// The folder a file option writes into must already be there: a typo in a path should not
// quietly grow a tree of folders. What stands at the name must be something a run may replace
// (nothing, a regular file, a link to one): a run is not worth starting when its output would be
// refused at the end.
std::string CheckFolderOf(const char* option, const fs::path& file) {
    // An empty path means the option was not given, so there is nothing to check.
    if (file.empty()) return {};
    const fs::path folder = file.parent_path();
    std::error_code ec;
    if (folder.empty() || fs::is_directory(folder, ec)) {  // empty: the current folder
        const std::string refused = RefusedTarget(file);
        return refused.empty() ? std::string() : std::string(option) + ": " + refused;
    }
    const char* what = fs::exists(folder, ec) ? "is not a folder" : "does not exist";
    return std::string(option) + ": the folder '" + folder.string() + "' " + what +
           " (no folder is created for " + file.filename().string() + ")";
}

}  // namespace

std::string CheckOutputFolders(const RunOptions& options) {
    // "--trace -" is standard output.
    std::string error =
        options.tracePath == "-" ? std::string() : CheckFolderOf("--trace", options.tracePath);
    // Each check runs only while no problem is found, so the first one is reported alone.
    if (error.empty()) error = CheckFolderOf("--screenshot", options.screenshot);
    if (error.empty()) error = CheckFolderOf("--record", options.recordPath);
    return error;
}

std::vector<std::string> ListSceneNames(const fs::path& contentDir) {
    // A file that cannot be opened gives a null value and a malformed one a discarded value;
    // neither is an object, so the is_object tests below cover both without exceptions.
    auto readJson = [](const fs::path& file) {
        std::ifstream in(file);
        if (!in) return nlohmann::json();
        std::stringstream text;
        text << in.rdbuf();
        // Content files may carry comments.
        return nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false,
                                     /*ignore_comments=*/true);
    };
    std::vector<std::string> names;
    const nlohmann::json project = readJson(contentDir / "project.json");
    if (!project.is_object() || !project.contains("scenes") || !project["scenes"].is_array())
        return names;
    for (const nlohmann::json& entry : project["scenes"]) {
        if (!entry.is_string()) continue;
        const fs::path file = entry.get<std::string>();
        const nlohmann::json scene = readJson(contentDir / file);
        if (scene.is_object() && scene.contains("name") && scene["name"].is_string())
            names.push_back(scene["name"].get<std::string>());
        else
            names.push_back(file.stem().string());
    }
    return names;
}

std::string DescribeScreenSizes(const fs::path& contentDir) {
    std::vector<std::string> problems;
    const DisplaySettings display = LoadDisplaySettings(contentDir, problems);
    auto size = [](glm::ivec2 s) { return std::to_string(s.x) + "x" + std::to_string(s.y); };
    std::string text = size(display.size);
    // Scenes grouped by their size, in the order the project names them.
    std::vector<std::pair<std::string, std::string>> groups;
    for (const auto& [scene, sceneSize] : display.sceneSizes) {
        const std::string s = size(sceneSize);
        // A linear search keeps the groups in first-seen order, which a map keyed by the text
        // would lose. Scenes A 800x600, B 640x480 and C 800x600 end as "; 800x600 for A, C;
        // 640x480 for B".
        auto it =
            std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == s; });
        if (it == groups.end()) it = groups.insert(groups.end(), {s, ""});
        it->second += (it->second.empty() ? "" : ", ") + scene;
    }
    for (const auto& [s, scenes] : groups)
        text += "; " + s + " for " + scenes;
    return text;
}

}  // namespace em::app
