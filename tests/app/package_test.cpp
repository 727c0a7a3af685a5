// `cpack -G DEB` makes a Debian package of the game that installs with apt: the stripped
// program, its content, the menu entry and its icon under /usr, and dependencies that name
// real packages (the linked libraries, and the fonts and OpenGL it opens at run time).

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/stripped.h"
#include "common/temp_folder.h"

namespace em {
namespace {

namespace fs = std::filesystem;

// Runs a shell command; its exit code, with standard output and error in `out`.
int Shell(const std::string& command, std::string& out) {
    out.clear();
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The size of `path` in a `dpkg-deb --contents` listing ("-rwxr-xr-x root/root 5948656 date
// time ./usr/bin/epoch-miner"), or -1 when it is not there.
long long SizeInListing(const std::string& listing, const std::string& path) {
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() < path.size() || line.compare(line.size() - path.size(), path.size(), path))
            continue;
        std::istringstream fields(line);
        std::string mode, owner;
        long long size = -1;
        fields >> mode >> owner >> size;
        return size;
    }
    return -1;
}

TEST(Package, DebHoldsTheStrippedGameAndDependsOnRealPackages) {
    const fs::path dir = test::FreshFolder("em_package");
    std::string out;
    ASSERT_EQ(Shell(std::string(EM_CPACK_COMMAND) + " -G DEB --config " + EM_BINARY_DIR +
                        "/CPackConfig.cmake -B " + dir.string(),
                    out),
              0)
        << out;
    std::vector<fs::path> debs;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".deb") debs.push_back(e.path());
    ASSERT_EQ(debs.size(), 1u) << out;
    const std::string deb = debs[0].string();
    EXPECT_EQ(debs[0].filename().string().rfind("epoch-miner_", 0), 0u) << deb;

    std::string listing;
    ASSERT_EQ(Shell("dpkg-deb --contents " + deb, listing), 0) << listing;
    const long long program = SizeInListing(listing, "./usr/bin/epoch-miner");
    EXPECT_GT(program, 0) << listing;
    ASSERT_EQ(Shell("dpkg-deb --fsys-tarfile " + deb + " | tar -xO ./usr/bin/epoch-miner > " +
                        (dir / "epoch-miner").string(),
                    out),
              0)
        << out;
    EXPECT_EQ(test::NotStripped(dir / "epoch-miner"), "");
    for (const char* file : {"./usr/share/epoch-miner/content/project.json",
                             "./usr/share/epoch-miner/content/scenes/game.json",
                             "./usr/share/applications/epoch-miner.desktop",
                             "./usr/share/icons/hicolor/128x128/apps/epoch-miner.png"})
        EXPECT_GT(SizeInListing(listing, file), 0) << file << " is not in the package";

    // The menu entry starts the packaged program and shows the packaged icon.
    ASSERT_EQ(Shell("dpkg-deb --fsys-tarfile " + deb +
                        " | tar -xO ./usr/share/applications/epoch-miner.desktop",
                    out),
              0)
        << out;
    EXPECT_NE(out.find("\nExec=epoch-miner\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nIcon=epoch-miner\n"), std::string::npos) << out;

    std::string depends;
    ASSERT_EQ(Shell("dpkg-deb --field " + deb + " Depends", depends), 0) << depends;
    for (const char* needed :
         {"libsdl2-2.0-0", "libepoxy0", "libbullet", "libstdc++6", "libgl1,", "libgl1-mesa-dri",
          "fonts-dejavu-core", "fonts-league-spartan", "fonts-fork-awesome"})
        EXPECT_NE(depends.find(needed), std::string::npos) << needed << " missing in " << depends;
    // Each dependency is a package installed on this machine, or one that an installed package
    // provides (its build needs them all), so apt can resolve the list: a misspelt name would
    // stop `apt install ./epoch-miner_*.deb`.
    std::string installed;
    ASSERT_EQ(Shell("dpkg-query -W -f='${db:Status-Abbrev} ${Package} ${Provides}\\n'", installed),
              0);
    std::set<std::string> known;
    std::istringstream rows(installed);
    for (std::string row; std::getline(rows, row);) {
        if (row.rfind("ii ", 0) != 0) continue;
        // "ii  libspdlog1.10 libspdlog1.10-fmt9, other (= 1.0)"
        const std::regex word(R"([a-z0-9][a-z0-9.+-]+)");
        std::istringstream parts(row.substr(3));
        std::string piece;
        parts >> piece;
        known.insert(piece);
        for (std::string provided; std::getline(parts, provided, ',');) {
            std::smatch m;
            if (std::regex_search(provided, m, word)) known.insert(m[0]);
        }
    }
    const std::regex name(R"((?:^|[,|])\s*([a-z0-9][a-z0-9.+-]+))");
    for (std::sregex_iterator it(depends.begin(), depends.end(), name), end; it != end; ++it)
        EXPECT_TRUE(known.count((*it)[1])) << (*it)[1] << " is no package installed here";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace em
