// The README's tables of flags and scenes match the program: every option --help prints has a
// row, every row is an option the program takes, and the same for the scenes of the content.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "app/run_options.h"
#include "common/file_text.h"

namespace em {
namespace {

namespace fs = std::filesystem;

// Runs the built program through a shell pipe with its error output folded in. The exit status is
// dropped and a pipe that fails to open gives an empty string, so callers must check that the text
// holds what they expect.
std::string HelpText() {
    const std::string command = std::string(EM_BINARY_DIR) + "/epoch-miner --help 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

// The lines of the README section that starts with `heading`, up to the next "## ".
std::string Section(const std::string& readme, const std::string& heading) {
    // The newlines on both sides make the heading match a whole line, so "### Scenes" is not taken
    // for "## Scenes".
    const size_t start = readme.find("\n" + heading + "\n");
    if (start == std::string::npos) return {};
    // The search starts on the newline that ends the heading, so a section with no body still
    // stops at the next one. A "### " subheading does not end it.
    const size_t end = readme.find("\n## ", start + heading.size() + 1);
    return readme.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Every `--name` in the first column of the section's table rows ("| `--a N`, `--b` | ...").
std::set<std::string> FirstColumnNames(const std::string& section, const std::regex& name) {
    std::set<std::string> names;
    std::istringstream lines(section);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("| `", 0) != 0) continue;
        // The header and separator rows were skipped above, having no backtick. The cut keeps "|
        // `--a N`, `--b`" and drops names that later columns mention.
        const std::string first = line.substr(0, line.find(" |", 1));
        for (std::sregex_iterator it(first.begin(), first.end(), name), end; it != end; ++it)
            names.insert((*it)[1]);
    }
    return names;
}

// An empty set gives "", so comparing the result with "" makes a failure print the offending
// names.
std::string Join(const std::set<std::string>& names) {
    std::string s;
    for (const std::string& n : names)
        s += (s.empty() ? "" : ", ") + n;
    return s;
}

std::set<std::string> Minus(const std::set<std::string>& a, const std::set<std::string>& b) {
    std::set<std::string> out;
    for (const std::string& n : a)
        if (!b.count(n)) out.insert(n);
    return out;
}

const fs::path kReadme = fs::path(EM_SOURCE_DIR) / "README.md";

TEST(Readme, TheFlagTableHasARowForEveryOptionOfHelpAndNoOther) {
    std::set<std::string> options;
    const std::string help = HelpText();
    // Anchored to the line's start, so an option mentioned inside a description is not counted; "
    // -h,--help" yields "--help".
    const std::regex optionLine(R"(^\s+(?:-\w,)?(--[a-z][a-z0-9-]*))");
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);)
        if (std::smatch m; std::regex_search(line, m, optionLine)) options.insert(m[1]);
    // Guards against a program that did not run: with no options, the first comparison below would
    // pass on nothing.
    ASSERT_GT(options.size(), 10u) << help;

    // No closing backtick is asked for, so "`--a N`" yields "--a" without its argument.
    const std::set<std::string> rows =
        FirstColumnNames(Section(test::FileText(kReadme), "## The command line"),
                         std::regex(R"(`(--[a-z][a-z0-9-]*))"));
    EXPECT_EQ(Join(Minus(options, rows)), "") << "options of --help without a README row";
    EXPECT_EQ(Join(Minus(rows, options)), "") << "README rows of options the program lacks";
}

TEST(Readme, TheSceneTableNamesEveryShippedSceneAndNoOther) {
    const auto names = app::ListSceneNames(fs::path(EM_SOURCE_DIR) / "content");
    const std::set<std::string> scenes(names.begin(), names.end());
    ASSERT_FALSE(scenes.empty());
    // Here the closing backtick is required, so only a cell's whole quoted word counts as a scene.
    const std::set<std::string> rows = FirstColumnNames(
        Section(test::FileText(kReadme), "## Scenes"), std::regex(R"(`([A-Za-z]\w*)`)"));
    EXPECT_EQ(Join(Minus(scenes, rows)), "") << "scenes without a README row";
    EXPECT_EQ(Join(Minus(rows, scenes)), "") << "README rows of scenes the content lacks";
}

}  // namespace
}  // namespace em
