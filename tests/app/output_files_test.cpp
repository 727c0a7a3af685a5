// What the program writes (--record, --trace, --screenshot, the saved progress) and reads
// (--input), run as the player or a script would run it: nothing but a regular file or a link
// to one is ever replaced, input is read once and within its limit, and output that did not
// reach its file makes the run fail with a line naming it. Links, pipes and sockets are made in
// a temporary folder; a full disk is a file-size limit on the program; a read-only folder is
// one the program (as "nobody" when the tests run as root) may not write.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/program.h"
#include "common/temp_folder.h"

namespace em {
namespace {

namespace fs = std::filesystem;

const fs::path kProgram = fs::path(EM_BINARY_DIR) / "epoch-miner";
const std::string kContent = (fs::path(EM_SOURCE_DIR) / "content").string();

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void Write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

bool IsFifo(const fs::path& p) {
    std::error_code ec;
    return fs::is_fifo(fs::symlink_status(p, ec));
}

bool IsLink(const fs::path& p) {
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(p, ec));
}

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

test::ProgramResult RunGame(std::vector<std::string> args, const test::ProgramSetup& setup = {}) {
    args.insert(args.begin(), {"--content", kContent});
    return test::RunProgram(kProgram, args, setup);
}

// Feeds `bytes` into the fifo at `path` once a reader opens it, then closes it: the writing end
// of `--input <(...)`. Gives up when nobody opens it within a few seconds, or the reader goes.
class FifoWriter {
  public:
    FifoWriter(const fs::path& path, std::string bytes)
        : thread_([path, bytes = std::move(bytes)] {
              int fd = -1;
              for (int i = 0; i < 500 && fd < 0; ++i) {
                  fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                  if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
              if (fd < 0) return;
              ::fcntl(fd, F_SETFL, 0);  // blocking writes from here on
              std::string_view rest(bytes);
              while (!rest.empty()) {
                  const ssize_t n = ::write(fd, rest.data(), rest.size());
                  if (n <= 0) break;  // the reader has stopped reading (EPIPE)
                  rest.remove_prefix(static_cast<std::size_t>(n));
              }
              ::close(fd);
          }) {}
    ~FifoWriter() { thread_.join(); }

  private:
    std::thread thread_;
};

class OutputFiles : public testing::Test {
  protected:
    void SetUp() override {
        ::signal(SIGPIPE, SIG_IGN);  // a pipe's reader may stop early: the write says EPIPE
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        dir_ = test::FreshFolder(std::string("em-files-") + info->name());
    }
    void TearDown() override {
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(dir_, ec))
            if (entry.is_directory(ec)) fs::permissions(entry.path(), fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
    }
    // True when this machine makes the OpenGL pictures a screenshot needs.
    bool CanScreenshot() {
        const fs::path probe = dir_ / "probe.png";
        const bool ok = RunGame({"--headless", "--scene", "Sandbox", "--frames", "1",
                                 "--screenshot", probe.string()})
                            .code == 0;
        fs::remove(probe);
        return ok;
    }

    fs::path dir_;
};

// -------------------------------------------------------------------------------------------
// What stands at the name
// -------------------------------------------------------------------------------------------

TEST_F(OutputFiles, OnlyNothingARegularFileOrALinkToOneIsReplaced) {
    struct Option {
        const char* flag;
        std::vector<std::string> run;  // a short run that writes the file
        const char* starts;            // how the file written starts
    };
    const Option options[] = {
        {"--record", {"--headless", "--bot", "good", "--frames", "30"}, "{\n  \"seed\""},
        {"--trace", {"--headless", "--scene", "Sandbox", "--frames", "3"}, "{\"frame\":0"},
        {"--screenshot", {"--headless", "--scene", "Sandbox", "--frames", "1"}, "\x89PNG"},
    };
    struct Case {
        const char* name;
        std::function<void(const fs::path& file)> plant;  // puts something at or beside `file`
        int code;
        const char* says;  // in the error output; "" for a run that writes
        std::function<void(const fs::path& file)> after;
    };
    const fs::path other = dir_ / "other";
    const Case cases[] = {
        {"a named pipe", [](const fs::path& f) { ::mkfifo(f.c_str(), 0644); }, 2,
         "is a named pipe, not a regular file", [](const fs::path& f) { EXPECT_TRUE(IsFifo(f)); }},
        {"a folder", [](const fs::path& f) { fs::create_directory(f); }, 2,
         "is a folder, not a regular file",
         [](const fs::path& f) { EXPECT_TRUE(fs::is_empty(f)); }},
        {"a link to a named pipe",
         [&](const fs::path& f) {
             ::mkfifo(other.c_str(), 0644);
             fs::create_symlink(other, f);
         },
         2, "which is a named pipe",
         [&](const fs::path& f) {
             EXPECT_TRUE(IsLink(f));
             EXPECT_TRUE(IsFifo(other));
         }},
        {"a link to nothing", [&](const fs::path& f) { fs::create_symlink(other, f); }, 2,
         "which does not exist", [&](const fs::path&) { EXPECT_FALSE(Exists(other)); }},
        {"a link planted at the temporary name",
         [&](const fs::path& f) {
             Write(other, "precious");
             fs::create_symlink(other, f.string() + ".part");
         },
         2, ".part is in the way (a symbolic link)",
         [&](const fs::path& f) {
             EXPECT_EQ(Read(other), "precious");
             EXPECT_TRUE(IsLink(f.string() + ".part"));
             EXPECT_FALSE(Exists(f));
         }},
        {"a link to a regular file",
         [&](const fs::path& f) {
             Write(other, "old");
             fs::create_symlink(other, f);
         },
         0, "",
         [&](const fs::path& f) {
             EXPECT_TRUE(IsLink(f)) << "the link stays a link";
             EXPECT_NE(Read(other), "old") << "its file holds the output";
         }},
        {"a regular file", [](const fs::path& f) { Write(f, "old"); }, 0, "",
         [](const fs::path& f) { EXPECT_NE(Read(f), "old"); }},
        {"a file a killed run left at the temporary name",
         [](const fs::path& f) { Write(f.string() + ".part", "half a fi"); }, 0, "",
         [](const fs::path& f) {
             EXPECT_FALSE(Exists(f.string() + ".part"));
             EXPECT_NE(Read(f), "half a fi");
         }},
    };
    const bool pictures = CanScreenshot();
    for (const Option& option : options) {
        if (std::string(option.flag) == "--screenshot" && !pictures) {
            ADD_FAILURE() << "no OpenGL here: --screenshot is not checked";
            continue;
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(option.flag) + ", " + c.name);
            for (const auto& entry : fs::directory_iterator(dir_))
                fs::remove_all(entry.path());
            const fs::path file = dir_ / "out";
            c.plant(file);
            std::vector<std::string> args = option.run;
            args.insert(args.end(), {option.flag, file.string()});
            const test::ProgramResult r = RunGame(args);
            EXPECT_EQ(r.code, c.code) << r.err;
            if (c.code != 0) {
                EXPECT_EQ(test::CountLines(r.err, c.says), 1) << r.err;
                EXPECT_NE(r.err.find(option.flag), std::string::npos) << r.err;
            } else {
                EXPECT_TRUE(Read(file).starts_with(option.starts)) << Read(file).substr(0, 40);
            }
            c.after(file);
        }
    }
}

// -------------------------------------------------------------------------------------------
// Input scripts
// -------------------------------------------------------------------------------------------

TEST_F(OutputFiles, InputIsReadOnceFromAFileOrAPipeWithinItsLimit) {
    // A recording that starts its own game (seed 7, level 1) and says how long it runs.
    const fs::path recording = dir_ / "rec.json";
    const test::ProgramResult made =
        RunGame({"--headless", "--bot", "random", "--seed", "7", "--level", "1", "--frames", "400",
                 "--record", recording.string()});
    ASSERT_EQ(made.code, 0) << made.err;
    const std::string script = Read(recording);
    const test::ProgramResult fromFile = RunGame(
        {"--headless", "--input", recording.string(), "--trace", (dir_ / "a.jsonl").string()});
    ASSERT_EQ(fromFile.code, 0) << fromFile.err;
    EXPECT_NE(fromFile.out.find("frames=400 "), std::string::npos) << fromFile.out;
    EXPECT_NE(fromFile.out.find("seed=7"), std::string::npos) << fromFile.out;

    struct Case {
        const char* name;
        std::function<void(const fs::path& input)> make;
        std::string feed;  // written into a pipe at the name while the program runs
        int code;
        const char* says;  // in the error output; "" for a run that plays
    };
    const Case cases[] = {
        {"the recording through a pipe", [](const fs::path& p) { ::mkfifo(p.c_str(), 0644); },
         script, 0, ""},
        {"a sparse file of a gigabyte",
         [](const fs::path& p) {
             Write(p, "");
             fs::resize_file(p, std::uintmax_t{1} << 30);
         },
         "", 2, "is 1073741824 bytes (1 GiB), more than the 16777216 bytes (16 MiB) it may be"},
        {"a pipe that never ends", [](const fs::path& p) { ::mkfifo(p.c_str(), 0644); },
         std::string((std::size_t{17} << 20), ' '), 2,
         "gives more than the 16777216 bytes (16 MiB) it may be"},
        {"a socket",
         [](const fs::path& p) {
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::strncpy(address.sun_path, p.c_str(), sizeof address.sun_path - 1);
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
             ::close(fd);
         },
         "", 2, "is a socket, not a regular file or a pipe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path input = dir_ / "input";
        fs::remove(input);
        c.make(input);
        const fs::path trace = dir_ / "b.jsonl";
        test::ProgramResult r;
        {
            std::optional<FifoWriter> writer;
            if (!c.feed.empty()) writer.emplace(input, c.feed);
            r = RunGame({"--headless", "--input", input.string(), "--trace", trace.string()});
        }
        EXPECT_EQ(r.code, c.code) << r.err;
        if (c.code == 0) {
            EXPECT_NE(r.out.find("frames=400 "), std::string::npos) << r.out;
            EXPECT_NE(r.out.find("seed=7"), std::string::npos) << r.out;
            EXPECT_EQ(Read(trace), Read(dir_ / "a.jsonl")) << "the same game as from the file";
        } else {
            EXPECT_EQ(test::CountLines(r.err, c.says), 1) << r.err;
            EXPECT_NE(r.err.find(input.string()), std::string::npos) << r.err;
        }
    }
}

// -------------------------------------------------------------------------------------------
// Output that did not reach its file
// -------------------------------------------------------------------------------------------

TEST_F(OutputFiles, LostOutputFailsTheRunWithOneLineNamingTheFile) {
    const fs::path save = dir_ / "save";
    struct Case {
        const char* name;
        std::vector<std::string> run;
        const char* file;  // what was lost, under dir_
        rlim_t limit;      // bytes a file may reach: above the rest, below what is lost
        bool old;          // an older file of that name is there, and stays as it was
        const char* says;  // the one line that names it
    };
    const Case cases[] = {
        {"a trace on a full disk",
         // Three levels: more lines than are kept before they go to the disk, so the write
         // fails while the run goes on.
         {"--headless", "--bot", "good", "--levels", "3", "--trace", (dir_ / "t.jsonl").string()},
         "t.jsonl",
         8192,
         true,
         "Trace file not written: cannot write "},
        {"a recording on a full disk",
         {"--headless", "--bot", "good", "--frames", "300", "--record", (dir_ / "r.json").string()},
         "r.json",
         4096,
         true,
         "--record: cannot write "},
        {"a screenshot on a full disk",
         {"--headless", "--scene", "Sandbox", "--frames", "2", "--screenshot",
          (dir_ / "s.png").string()},
         "s.png",
         4096,
         true,
         "--screenshot: cannot write "},
        {"the progress on a full disk",
         {"--headless", "--scene", "Sandbox", "--frames", "3", "--save-dir", save.string()},
         "save/preferences.json",
         0,
         false,
         "your progress was not saved to "},
    };
    const bool pictures = CanScreenshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.file) == "s.png" && !pictures) {
            ADD_FAILURE() << "no OpenGL here: --screenshot is not checked";
            continue;
        }
        const fs::path file = dir_ / c.file;
        if (c.old) Write(file, "old");
        const test::ProgramResult r = RunGame(c.run, {.fileSizeLimit = c.limit});
        EXPECT_EQ(r.code, 3) << r.err;
        EXPECT_EQ(test::CountLines(r.err, c.says), 1) << r.err;
        EXPECT_NE(r.err.find(file.string() + ".part: File too large"), std::string::npos) << r.err;
        if (c.old) {
            EXPECT_EQ(Read(file), "old") << "the older file is kept whole";
        } else {
            EXPECT_FALSE(Exists(file));
        }
        EXPECT_FALSE(Exists(file.string() + ".part")) << "no half file is left";
        // Without the limit the same run writes its file: the limit is what lost it.
        const test::ProgramResult free = RunGame(c.run);
        EXPECT_EQ(free.code, 0) << free.err;
        EXPECT_GT(Read(file).size(), c.limit);
    }
}

TEST_F(OutputFiles, AReadOnlySaveFolderIsTriedOnceAndSaidOnce) {
    const fs::path save = dir_ / "save", file = save / "preferences.json";
    struct Case {
        const char* name;
        std::string stored;
        const char*
            says;  // in each line about the save: at the start, at the failed save, at the end
        int lines;
    };
    const Case cases[] = {
        // Set aside, it would be saved over; kept, it is said once at the start and once at the
        // end, however often the money changes in between.
        {"a damaged save", "{\"MoneyData_Value\": 12", "cannot be set aside", 3},
        {"a good save", "{\n  \"MoneyData_Value\": 12\n}\n", "preferences.json.part", 2},
    };
    // As root the game runs as "nobody", who cannot reach a program built inside a private
    // folder (a checkout in a 0700 temporary folder): nothing to check there.
    if (RunGame({"--help"}, {.fileSizeLimit = std::nullopt, .unprivileged = true}).code == 127)
        GTEST_SKIP() << "the unprivileged user cannot run " << kProgram;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(save);
        fs::create_directories(save);
        Write(file, c.stored);
        fs::permissions(save, fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        const test::ProgramResult r =
            RunGame({"--headless", "--bot", "good", "--levels", "1", "--save-dir", save.string()},
                    {.fileSizeLimit = std::nullopt, .unprivileged = true});
        EXPECT_EQ(r.code, 3) << r.err;
        EXPECT_EQ(test::CountLines(r.err, c.says), c.lines) << r.err;
        EXPECT_EQ(test::CountLines(r.err, file.string()), c.lines) << r.err;
        EXPECT_EQ(test::CountLines(r.err, "your progress was not saved to " + file.string()), 1)
            << r.err;
        EXPECT_EQ(Read(file), c.stored) << "the save is byte for byte as it was";
        fs::permissions(save, fs::perms::owner_all);
    }
}

// -------------------------------------------------------------------------------------------
// Stored values and frame limits
// -------------------------------------------------------------------------------------------

TEST_F(OutputFiles, StoredValuesOfTheWrongShapeAreWarnedAboutOnce) {
    const fs::path save = dir_ / "save";
    struct Case {
        const char* name;
        std::string stored;
        const char* says;
    };
    const Case cases[] = {
        {"money that is not a number", R"({"MoneyData_Value": "lots"})", "is not a whole number"},
        {"a switch spelled as a word", R"({"Settings_Sound": "on"})", "\"Settings_Sound\" in "},
        {"a key given twice", R"({"CurrentLevelID": 0, "CurrentLevelID": 1})",
         "\"CurrentLevelID\" 2 times"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(save);
        fs::create_directories(save);
        Write(save / "preferences.json", c.stored);
        // A whole level to its end screen, which reads the stored money again.
        const test::ProgramResult r =
            RunGame({"--headless", "--bot", "good", "--levels", "1", "--save-dir", save.string()});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(test::CountLines(r.err, c.says), 1) << r.err;
    }
}

TEST_F(OutputFiles, FramesAreBoundedByALimitThatHelpStates) {
    Write(dir_ / "long.json", R"({"frames": 1000000000000, "events": []})");
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;  // on the standard output for --help, else in the errors
    };
    const Case cases[] = {
        {{"--help"}, 0, "at most 5184000 (a day at 60 frames a second"},
        {{"--headless", "--frames", "5184001"}, 2, "at most 5184000 frames"},
        {{"--headless", "--input", (dir_ / "long.json").string()},
         2,
         "/frames: expected a number of frames from 0 to 5184000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const test::ProgramResult r = RunGame(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE((c.code == 0 ? r.out : r.err).find(c.says), std::string::npos) << r.out << r.err;
    }
}

}  // namespace
}  // namespace em
