// The program's command line and its save folders: unattended runs never touch the player's
// progress, output paths are checked before the run, Ctrl-C ends a run with its summary.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/game_app.h"
#include "common/shipped_run.h"
#include "platform/core/trace.h"

// Checks the command line at two levels: some tests fill a RunOptions and call the app's functions
// in this process, others spawn the built program through Child and judge its exit code and output
// files. ScopedEnv points variables such as TMPDIR at folders a test owns. It has to be in place
// before RunGame or Child::Start, because a child receives the environment as it stands at the
// spawn. Tests that write files work in folders of their own and remove them at the end.
extern char** environ;

namespace em::app {
namespace {

namespace fs = std::filesystem;

const fs::path kProgram = fs::path(EM_BINARY_DIR) / "epoch-miner";

// Sets an environment variable for the life of the object, then puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        // The old value is copied into a string before setenv runs, because setenv may invalidate
        // the pointer getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        // An empty optional means the variable did not exist before. It is then removed rather
        // than set to "", which programs can tell apart.
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name must outlive the object; the callers here pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

bool Has(const std::vector<std::string>& lines, const std::string& piece) {
    for (const auto& l : lines)
        if (l.find(piece) != std::string::npos) return true;
    return false;
}

// The folder test comes first because fs::is_empty throws on a missing path. A folder that was
// itself deleted therefore counts as false, not as empty.
bool IsEmptyFolder(const fs::path& p) {
    return fs::is_directory(p) && fs::is_empty(p);
}

// The program run as a child process, its standard output and error in files.
struct Child {
    pid_t pid = -1;
    fs::path out, err;

    // Spawns the program with descriptors 1 and 2 redirected into `folder`, which must already
    // exist: O_CREAT makes the file but not its folder. The call returns at once, so the caller
    // has to Wait before it relies on the output being complete, and to reap the process.
    static Child Start(const std::vector<std::string>& args, const fs::path& folder) {
        Child c;
        c.out = folder / "stdout.txt";
        c.err = folder / "stderr.txt";
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, c.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&files, 2, c.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        // `all` owns the argument text and is filled completely before pointers into it are taken,
        // since a later insertion could move the strings. The array starts with the program's path
        // and ends with a null pointer, as posix_spawn requires.
        std::vector<std::string> all{kProgram.string()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // posix_spawn returns the error number itself instead of setting errno, so 0 is the only
        // success.
        EXPECT_EQ(posix_spawn(&c.pid, argv[0], &files, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&files);
        return c;
    }
    // Blocks until the child ends. A normal exit gives its code, 0 to 255; death by a signal gives
    // 1000 plus the signal number, so SIGKILL (9) reads as 1009 and cannot be mistaken for an exit
    // code.
    int Wait() const {
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    }
    // A file that cannot be opened reads as an empty string, so a missing output shows up as a
    // failed search in the caller's check.
    static std::string Read(const fs::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// ---------------------------------------------------------------------------------------------
// Save folders
// ---------------------------------------------------------------------------------------------

TEST(CommandLine, HeadlessRunWithoutSaveDirUsesAFreshFolderAndRemovesIt) {
    const fs::path tmp = test::FreshFolder("em_cli_tmp"), xdg = test::FreshFolder("em_cli_xdg");
    fs::create_directories(tmp);
    // Both variables are set before the first run, so a leftover temporary save would show in
    // `tmp` and a write to the player's folder would show in `xdg`.
    ScopedEnv tmpdir("TMPDIR", tmp.string()), home("XDG_DATA_HOME", xdg.string());
    // The sandbox counts its runs in the preference store: each unattended run starts afresh.
    for (int run = 0; run < 2; ++run) {
        RunOptions o = test::ShippedRun("Sandbox", "");
        o.frames = 5;
        Trace::BeginCapture();
        EXPECT_EQ(RunGame(o), 0);
        const std::vector<std::string> lines = Trace::EndCapture();
        // The second pass is the telling one: had the first run's store survived, the sandbox
        // would not report number 1 with previous 0 again.
        EXPECT_TRUE(Has(lines, R"("event":"run","number":1,"previous":0)")) << "run " << run;
        EXPECT_TRUE(IsEmptyFolder(tmp)) << "the temporary save folder is gone after run " << run;
    }
    EXPECT_FALSE(fs::exists(xdg / "epoch-miner")) << "the player's save folder is untouched";

    // A given --save-dir is kept, and carries progress over.
    const fs::path save = test::FreshFolder("em_cli_save");
    RunOptions o = test::ShippedRun("Sandbox", save);
    o.frames = 5;
    EXPECT_EQ(RunGame(o), 0);
    EXPECT_TRUE(fs::exists(save / "preferences.json"));
    fs::remove_all(save);
    fs::remove_all(tmp);
    fs::remove_all(xdg);
}

// ---------------------------------------------------------------------------------------------
// Output files and pacing
// ---------------------------------------------------------------------------------------------

TEST(CommandLine, OutputIntoAMissingFolderFailsBeforeTheRun) {
    const fs::path dir = test::FreshFolder("em_cli_out");
    fs::create_directories(dir);
    // A path below this file has a parent that exists but is not a folder, which calls for a
    // different message from a missing parent.
    std::ofstream(dir / "plain-file") << "x";
    struct Case {
        const char* name;
        fs::path trace, screenshot;
        const char* message;  // empty: accepted
    };
    // Each case sets one of the two paths and leaves the other empty. The last one is a bare file
    // name, whose parent path is empty; it has to be accepted as lying in the current folder.
    const Case cases[] = {
        {"trace into a missing folder", dir / "no/such/t.jsonl", {}, "--trace: the folder"},
        {"screenshot into a missing folder", {}, dir / "missing/x.png", "--screenshot: the folder"},
        {"trace under a plain file", dir / "plain-file/t.jsonl", {}, "is not a folder"},
        {"trace in an existing folder", dir / "t.jsonl", {}, ""},
        {"trace in the current folder", "em_cli_here.jsonl", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunOptions o = test::ShippedRun("Sandbox", dir / "save");
        o.frames = 2;
        o.tracePath = c.trace;
        o.screenshot = c.screenshot;
        // CheckOutputFolders returns an empty text for acceptable paths, so its emptiness must
        // agree with the emptiness of the expected message.
        EXPECT_EQ(CheckOutputFolders(o).empty(), *c.message == '\0') << CheckOutputFolders(o);
        // Accepted cases end here without a run; RunGame is called only for those it must refuse.
        if (*c.message == '\0') continue;
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunGame(o), 2);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        // Counting newlines shows that the refusal is a single line, with no second complaint from
        // a later stage.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one message: " << err;
        EXPECT_FALSE(fs::exists(dir / "no")) << "no folder is created";
        EXPECT_FALSE(fs::exists(dir / "missing"));
        EXPECT_FALSE(fs::exists(dir / "save")) << "nothing ran";
    }
    // Removing a file that does not exist is not an error, so this works whether or not anything
    // was written.
    fs::remove("em_cli_here.jsonl");
    fs::remove_all(dir);
}

// Default options stand for a window someone watches, with vsync and a nonzero frame cap. A
// screenshot or headless mode, each set alone here, must switch both off; a cap of 0 is the
// unpaced value.
TEST(CommandLine, UnattendedRunsAreNotPacedToTheDisplay) {
    RunOptions windowed;
    EXPECT_TRUE(WindowOptionsFor(windowed).vsync);
    EXPECT_GT(WindowOptionsFor(windowed).fpsCap, 0);
    RunOptions shot;
    shot.screenshot = "x.png";
    RunOptions headless;
    headless.headless = true;
    for (const RunOptions& o : {shot, headless}) {
        EXPECT_FALSE(WindowOptionsFor(o).vsync);
        EXPECT_EQ(WindowOptionsFor(o).fpsCap, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// The program itself
// ---------------------------------------------------------------------------------------------

TEST(CommandLine, CtrlCStopsAHeadlessRunWithItsSummary) {
    const fs::path dir = test::FreshFolder("em_cli_sigint");
    fs::create_directories(dir / "tmp");
    // Set before the spawn so that the child makes its temporary save folder here, where its
    // removal can be checked.
    ScopedEnv tmpdir("TMPDIR", (dir / "tmp").string());
    // Far more frames than the test waits for: only the signal can end it this soon.
    Child child = Child::Start(
        {"--headless", "--scene", "Facilities", "--frames", "5184000", "--content",
         (fs::path(EM_SOURCE_DIR) / "content").string(), "--trace", (dir / "t.jsonl").string()},
        dir);
    // Wait until the run has taken the signal over (it does so before it makes the trace file,
    // which is written as t.jsonl.part until the run ends), then press Ctrl-C. A busy machine
    // may take long to start the program: the wait is bounded only by the test's own time-out.
    for (int i = 0; i < 5000 && !fs::exists(dir / "t.jsonl.part"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The loop gives up after 5000 waits of 20 ms, about 100 s. The child is then killed and
    // reaped before FAIL returns from the test, so no process is left running. If it had already
    // exited, its pid is still reserved until Wait, so the signal cannot reach another process.
    if (!fs::exists(dir / "t.jsonl.part")) {
        kill(child.pid, SIGKILL);
        child.Wait();
        FAIL() << "the run never started: " << Child::Read(child.err);
    }
    kill(child.pid, SIGINT);
    // 130 is the shell's convention for an interrupted program, 128 + SIGINT (2). It must come
    // from an orderly exit: a child killed outright by the signal would make Wait return 1002.
    EXPECT_EQ(child.Wait(), 130);
    const std::string out = Child::Read(child.out), err = Child::Read(child.err);
    EXPECT_NE(out.find("epoch-miner: scene=Facilities frames="), std::string::npos) << out;
    EXPECT_NE(err.find("stopped by Ctrl-C"), std::string::npos) << err;
    // The trace is read under its final name, so this also needs the .part file to have been given
    // that name; otherwise the text is empty and the search fails.
    const std::string trace = Child::Read(dir / "t.jsonl");
    EXPECT_NE(trace.find(R"("event":"end")"), std::string::npos) << "the trace is closed";
    EXPECT_TRUE(IsEmptyFolder(dir / "tmp")) << "the temporary save folder is removed";
    fs::remove_all(dir);
}

TEST(CommandLine, TraceToStandardOutputIsOneRecordALineBesideTheSummary) {
    const fs::path dir = test::FreshFolder("em_cli_trace_stdout");
    fs::create_directories(dir);
    Child child = Child::Start({"--headless", "--scene", "Sandbox", "--frames", "130", "--content",
                                (fs::path(EM_SOURCE_DIR) / "content").string(), "--trace", "-"},
                               dir);
    EXPECT_EQ(child.Wait(), 0);
    const std::string out = Child::Read(child.out);
    int records = 0;
    bool ended = false, summary = false;
    size_t start = 0;
    while (start < out.size()) {
        // Without a final newline find returns npos, which min clamps to the end of the text. For
        // the text "ab", end is 2 and start becomes 3, so the loop stops after that last line.
        const size_t end = std::min(out.find('\n', start), out.size());
        const std::string line = out.substr(start, end - start);
        start = end + 1;
        // rfind with position 0 can match only at the start of the line, which makes it a prefix
        // test.
        if (line.rfind("epoch-miner: scene=Sandbox", 0) == 0) {
            summary = true;
        } else {
            // Whatever is not the summary has to look like one whole JSON object, so a stray
            // message or two records run together with other text would fail here. Only the outer
            // braces are checked; the line is not parsed.
            EXPECT_EQ(line.front(), '{') << line;
            EXPECT_EQ(line.back(), '}') << line;
            ++records;
            ended = ended || line.find(R"("event":"end")") != std::string::npos;
        }
    }
    EXPECT_GT(records, 1);
    EXPECT_TRUE(ended) << out;
    EXPECT_TRUE(summary) << out;
    EXPECT_FALSE(fs::exists(dir / "-")) << "no file named '-' is made";
    fs::remove_all(dir);
}

TEST(CommandLine, HelpShowsTheDefaultsAndTheSceneNames) {
    const fs::path dir = test::FreshFolder("em_cli_help");
    fs::create_directories(dir);
    // The arguments carry no --content, so the variable tells the program which project to take
    // the scene names and screen sizes from.
    ScopedEnv content("EM_CONTENT_DIR", (fs::path(EM_SOURCE_DIR) / "content").string());
    Child child = Child::Start({"--help"}, dir);
    EXPECT_EQ(child.Wait(), 0);
    const std::string out = Child::Read(child.out);
    for (const char* piece : {"--seed UINT=1", "default: 600 headless", "a new temporary folder",
                              "Scenes (in ", "Sandbox", "Facilities",
                              // the screen of a run, from project.json, headless as in a window
                              "in a window or headless (default: 540x960; 1280x720 for "})
        EXPECT_NE(out.find(piece), std::string::npos) << piece << "\n" << out;
    fs::remove_all(dir);
}

TEST(CommandLine, SceneNamesComeFromTheBuildList) {
    const fs::path dir = test::FreshFolder("em_cli_scenes");
    fs::create_directories(dir / "scenes");
    // The block comment inside the JSON belongs to the case: the reader of the build list has to
    // accept it.
    std::ofstream(dir / "project.json")
        << R"({ /* build order */ "scenes": ["scenes/b.json", "scenes/unnamed.json"] })";
    std::ofstream(dir / "scenes/b.json") << R"({"name": "Bee", "objects": []})";
    std::ofstream(dir / "scenes/unnamed.json") << R"({"objects": []})";
    // The names come in build-list order. The scene without a "name" is still listed, as
    // "unnamed", which matches its file name without the extension.
    EXPECT_EQ(ListSceneNames(dir), (std::vector<std::string>{"Bee", "unnamed"}));
    // A folder that does not exist gives an empty list, not an exception.
    EXPECT_TRUE(ListSceneNames(dir / "nowhere").empty());
    fs::remove_all(dir);
}

}  // namespace
}  // namespace em::app
