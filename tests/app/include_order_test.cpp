// The game's folders include only folders below them (docs/architecture.md, "Dependencies
// point down"), the engine layer includes no game folder, and its own folders are layered the
// same way. A loop between two folders starts as one include that points up; this names every
// such include with its file and line.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace em {
namespace {

namespace fs = std::filesystem;

// The game's folders bottom up; folders on one level (ui, player) may not include each other.
const std::map<std::string, int> kGameFolderLevel = {
    {"foundations", 1}, {"utils", 2}, {"feedback", 3}, {"economy", 4},
    {"flow", 5},        {"ui", 6},    {"player", 6},   {"track", 7},
};
// Above every game folder: the bots, the example components and the run itself.
const std::map<std::string, int> kTopFolders = {{"bot", 8}, {"sandbox", 8}, {"app", 9}};

// The engine layer's folders bottom up: a facility includes core and facilities on lower
// levels, never one on its own level or above. Frame orchestration sits above them all.
const std::map<std::string, int> kPlatformFolderLevel = {
    {"core", 0}, {"content", 1}, {"input", 1},  {"services", 1}, {"physics", 2},
    {"pool", 2}, {"spline", 2},  {"render", 3}, {"audio", 4},    {"particles", 4},
    {"ui", 4},   {"window", 4},  {"anim", 5},   {"tween", 5},    {"engine", 6},
};

/// The level of a folder of src/; 0 for the engine layer and anything outside src/.
int LevelOf(const std::string& folder) {
    if (const auto it = kGameFolderLevel.find(folder); it != kGameFolderLevel.end())
        return it->second;
    if (const auto it = kTopFolders.find(folder); it != kTopFolders.end()) return it->second;
    return 0;
}

struct Include {
    std::string file;  // relative to src/
    int line = 0;
    std::string path;  // as written
    std::string folder;
};

std::vector<Include> IncludesUnder(const fs::path& src, const std::string& folder) {
    static const std::regex include(R"(^\s*#\s*include\s*"([A-Za-z_]+)/([^"]+)\")");
    std::vector<Include> out;
    for (const auto& entry : fs::recursive_directory_iterator(src / folder)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        std::ifstream in(entry.path());
        std::string text;
        for (int n = 1; std::getline(in, text); ++n) {
            std::smatch m;
            if (std::regex_search(text, m, include))
                out.push_back({fs::relative(entry.path(), src).string(), n,
                               m[1].str() + "/" + m[2].str(), m[1].str()});
        }
    }
    return out;
}

/// "anim" for "platform/anim/clip_player.h"; empty for a file directly in platform/.
std::string PlatformFolderOf(const std::string& path) {
    const size_t first = path.find('/');
    const size_t second = first == std::string::npos ? first : path.find('/', first + 1);
    return second == std::string::npos ? "" : path.substr(first + 1, second - first - 1);
}

std::string Describe(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines)
        s += "\n  " + l;
    return s;
}

TEST(IncludeOrder, GameFoldersIncludeOnlyFoldersBelowThemAndThePlatformNone) {
    const fs::path src = fs::path(EM_SOURCE_DIR) / "src";
    std::vector<std::string> upward;
    for (const auto& [folder, level] : kGameFolderLevel) {
        const std::vector<Include> includes = IncludesUnder(src, folder);
        ASSERT_FALSE(includes.empty()) << "src/" << folder << " holds no includes: moved?";
        for (const Include& inc : includes) {
            if (inc.folder == folder || LevelOf(inc.folder) < level) continue;
            upward.push_back(inc.file + ":" + std::to_string(inc.line) + " includes " + inc.path);
        }
    }
    for (const Include& inc : IncludesUnder(src, "platform"))
        if (LevelOf(inc.folder) > 0)
            upward.push_back(inc.file + ":" + std::to_string(inc.line) + " includes " + inc.path);
    EXPECT_TRUE(upward.empty()) << "includes that point up or sideways:" << Describe(upward);
}

TEST(IncludeOrder, EngineFoldersIncludeOnlyFoldersBelowThem) {
    const fs::path src = fs::path(EM_SOURCE_DIR) / "src";
    std::vector<std::string> upward;
    for (const Include& inc : IncludesUnder(src, "platform")) {
        if (inc.folder != "platform") continue;  // a game include: the test above names it
        const std::string from = PlatformFolderOf(inc.file);
        const std::string to = PlatformFolderOf(inc.path);
        if (from.empty() || from == to) continue;  // platform_types.cpp registers them all
        const auto fromLevel = kPlatformFolderLevel.find(from);
        const auto toLevel = kPlatformFolderLevel.find(to);
        const std::string where =
            inc.file + ":" + std::to_string(inc.line) + " includes " + inc.path;
        if (fromLevel == kPlatformFolderLevel.end() || toLevel == kPlatformFolderLevel.end())
            upward.push_back(where + " (a folder missing from the level table)");
        else if (toLevel->second >= fromLevel->second)
            upward.push_back(where);
    }
    EXPECT_TRUE(upward.empty()) << "includes that point up or sideways:" << Describe(upward);
}

}  // namespace
}  // namespace em
