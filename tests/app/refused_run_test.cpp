// A run the program refuses (a bad argument, broken content, a broken input script, an unknown
// scene) must leave the save folder byte for byte as it was, or not create it at all.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace em {
namespace {

namespace fs = std::filesystem;

const fs::path kProgram = fs::path(EM_BINARY_DIR) / "epoch-miner";

// The parent folders come first because an ofstream does not create them. The stream is a
// temporary, so the file is flushed and closed before the function returns and the program started
// next sees all of it.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Every file under `folder` with its bytes: what "as it was" means.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    // A missing folder gives the same empty map as an empty one, so a snapshot alone cannot show
    // that a folder was created; CreatesNoSaveFolder asks fs::exists for that.
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) {
            // A trailing slash marks an entry that is not a regular file, so even a new empty
            // folder makes two snapshots differ.
            files[fs::relative(entry.path(), folder).string() + "/"] = "";
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        files[fs::relative(entry.path(), folder).string()] = text.str();
    }
    return files;
}

int RunProgram(const std::string& args) {
    const std::string command = kProgram.string() + " " + args + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    // An end other than a normal exit gives -1, which equals neither the 2 nor the 0 that the
    // tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class RefusedRun : public testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running side by side apart, and the removal clears
        // what an earlier process with the same id may have left.
        root_ = fs::temp_directory_path() / ("em-refused-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        save_ = root_ / "save";
        Write(save_ / "preferences.json", "{\n  \"Sandbox_RunCount\": 41\n}\n");
        Write(root_ / "bad_script.json", R"({"events": [{"t": 0, "down": [1]}]})");
        // This project file is valid JSON and names the scene; the scene's text breaks off inside
        // its array, so the failure lies in the scene file.
        Write(root_ / "broken/project.json", R"({"scenes": ["scenes/s.json"]})");
        Write(root_ / "broken/scenes/s.json", R"({"name": "S", "objects": [ )");
        Write(root_ / "empty/readme.txt", "no content here");
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path root_, save_;
};

TEST_F(RefusedRun, LeavesTheSaveFolderAsItWas) {
    struct Case {
        const char* name;
        std::string args;
    };
    const std::string save = " --save-dir " + save_.string();
    const Case cases[] = {
        {"broken input script",
         "--headless --scene Sandbox --input " + (root_ / "bad_script.json").string() + save},
        {"broken content", "--headless --content " + (root_ / "broken").string() + save},
        {"content folder without a project",
         "--headless --content " + (root_ / "empty").string() + save},
        {"unknown scene", "--headless --scene NoSuchScene" + save},
        {"bad argument", "--headless --frames 0" + save},
        {"trace into a missing folder",
         "--headless --trace " + (root_ / "nope" / "t.jsonl").string() + save},
    };
    // Taken once before the loop, so each case is compared with the state from SetUp and not with
    // what the case before it left.
    const auto before = Snapshot(save_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunProgram(c.args), 2);
        EXPECT_EQ(Snapshot(save_), before);
    }
    // The same folder does change when a run is accepted, so the check above can fail.
    EXPECT_EQ(RunProgram("--headless --scene Sandbox --frames 3" + save), 0);
    EXPECT_NE(Snapshot(save_), before);
}

TEST_F(RefusedRun, CreatesNoSaveFolder) {
    // SetUp does not make this folder, so its existence after the run can only come from the
    // program. It lies under root_, so TearDown clears it even when the check fails.
    const fs::path fresh = root_ / "fresh-save";
    EXPECT_EQ(RunProgram("--headless --content " + (root_ / "broken").string() + " --save-dir " +
                         fresh.string()),
              2);
    EXPECT_FALSE(fs::exists(fresh));
}

}  // namespace
}  // namespace em
