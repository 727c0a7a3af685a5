// `cmake --install` into a temporary prefix gives a program that runs from its own content,
// with a menu entry and an icon.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/file_text.h"
#include "common/shipped_run.h"
#include "common/stripped.h"

namespace em {
namespace {

namespace fs = std::filesystem;

// Runs a shell command, returning its exit code and standard output (standard error is kept
// apart in `err`).
int Shell(const std::string& command, std::string& out, const fs::path& err) {
    FILE* pipe = popen((command + " 2>" + err.string()).c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Install, PutsProgramContentMenuEntryAndIconUnderThePrefixAndRunsFromThere) {
    const fs::path dir = test::FreshFolder("em_install");
    const fs::path prefix = dir / "prefix";
    std::string out;
    ASSERT_EQ(Shell(std::string(EM_CMAKE_COMMAND) + " --install " + EM_BINARY_DIR + " --prefix " +
                        prefix.string() + " --component game",
                    out, dir / "install.err"),
              0)
        << out << test::FileText(dir / "install.err");

    const fs::path program = prefix / "bin/epoch-miner";
    const fs::path content = prefix / "share/epoch-miner/content";
    EXPECT_TRUE(fs::is_regular_file(program));
    // Installed without its symbols and debug information, --strip or not.
    EXPECT_EQ(test::NotStripped(program), "");
    EXPECT_TRUE(fs::is_regular_file(content / "project.json"));
    const std::string desktop = test::FileText(prefix / "share/applications/epoch-miner.desktop");
    EXPECT_NE(desktop.find("Exec=epoch-miner"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find("Icon=epoch-miner"), std::string::npos) << desktop;
    const fs::path icon = prefix / "share/icons/hicolor/128x128/apps/epoch-miner.png";
    ASSERT_TRUE(fs::is_regular_file(icon));
    EXPECT_EQ(test::FileText(icon).substr(1, 3), "PNG");

    // Away from the source tree, with nothing pointing it at content: it finds its own.
    const std::string run = "cd " + dir.string() + " && env -u EM_CONTENT_DIR " + program.string();
    out.clear();
    EXPECT_EQ(Shell(run + " --help", out, dir / "help.err"), 0);
    EXPECT_NE(out.find("Scenes (in " + content.string() + ")"), std::string::npos) << out;
    out.clear();
    EXPECT_EQ(Shell(run + " --headless --frames 3", out, dir / "run.err"), 0)
        << test::FileText(dir / "run.err");
    EXPECT_NE(out.find("epoch-miner: scene="), std::string::npos) << out;
    fs::remove_all(dir);
}

}  // namespace
}  // namespace em
