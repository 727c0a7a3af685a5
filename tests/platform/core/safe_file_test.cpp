#include "platform/core/safe_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "common/file_text.h"
#include "common/temp_folder.h"

namespace em {
namespace {

namespace fs = std::filesystem;

// What may stand at a file's name, or at its "<name>.part", when a save made with paths worked
// out beforehand comes: the paths are made before anything is put there, as a preferences file
// makes them when it opens.
TEST(SafeFile, AWholeFileSaveReplacesOnlyAFileOrWhatALinkNamesAndLeavesNoPartBehind) {
    const fs::path folder = test::FreshFolder("em-safe-file");
    const fs::path name = folder / "save.json";
    const fs::path part = folder / "save.json.part";
    const fs::path other = folder / "other.json";
    struct Case {
        const char* what;
        std::function<void()> put;
        const char* error;        // part of the message; nullptr: the save succeeds
        fs::path writtenAt;       // where the bytes land on success
        fs::path untouched = {};  // a file that must keep "old"
    };
    const Case cases[] = {
        {"nothing", [] {}, nullptr, name},
        {"a file", [&] { test::WriteFileText(name, "old"); }, nullptr, name},
        {"a link to a file",
         [&] {
             test::WriteFileText(other, "old");
             fs::create_symlink(other, name);
         },
         nullptr, other},
        {"what a killed run left",
         [&] {
             test::WriteFileText(name, "old");
             test::WriteFileText(part, "half");
         },
         nullptr, name},
        {"a link to nothing",
         [&] { fs::create_symlink(folder / "gone", name); },
         "which does not exist",
         {}},
        {"a folder", [&] { fs::create_directory(name); }, "is a folder", {}},
        {"a named pipe",
         [&] { ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0); },
         "is a named pipe",
         {}},
        {"a link planted at the part",
         [&] {
             test::WriteFileText(name, "old");
             test::WriteFileText(other, "old");
             fs::create_symlink(other, part);
         },
         "is in the way",
         {},
         other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        fs::create_directories(folder);
        const SafeFilePaths paths(name);
        c.put();
        const std::string error = WriteWholeFile(paths, "new");
        if (!c.error) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(test::FileText(c.writtenAt), "new");
            EXPECT_FALSE(fs::exists(fs::symlink_status(part))) << "a part left behind";
            if (c.writtenAt != name) {
                EXPECT_TRUE(fs::is_symlink(name)) << "the link was replaced";
            }
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_NE(error.find(name.string()), std::string::npos) << "not named: " << error;
        }
        if (!c.untouched.empty()) {
            EXPECT_EQ(test::FileText(c.untouched), "old");
        }
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace em
