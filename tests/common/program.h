#pragma once
// The program run as a child process, for tests of what it does with files: its output and
// errors come back through pipes (a file-size limit on the child would cut files short), and
// the child can be given a file-size limit (a full disk, without filling one) or be run without
// the power to write where it has no permission (as root, it runs as "nobody").

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace em::test {

/// How the child starts.
struct ProgramSetup {
    /// Bytes any file the child writes may reach; a write beyond fails with "File too large",
    /// as on a full disk.
    std::optional<rlim_t> fileSizeLimit;
    /// Folder permissions hold for the child even when the tests run as root: it runs as
    /// "nobody" then, for whom a folder that root made is read-only.
    bool unprivileged = false;
};

struct ProgramResult {
    int code = -1;  ///< exit code; 128 + the signal when a signal ended it
    std::string out, err;
};

/// Runs `program` with `args` and waits for it.
inline ProgramResult RunProgram(const std::filesystem::path& program,
                                const std::vector<std::string>& args,
                                const ProgramSetup& setup = {}) {
    int outPipe[2], errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0) return {};
    if (::pipe2(errPipe, O_CLOEXEC) != 0) return {};
    std::vector<std::string> all{program.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(outPipe[1], 1);
        ::dup2(errPipe[1], 2);
        if (setup.fileSizeLimit) {
            // Ignored, the signal a write past the limit raises becomes the error a full disk
            // gives; the disposition survives exec.
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{*setup.fileSizeLimit, *setup.fileSizeLimit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(125);
        }
        constexpr uid_t kNobody = 65534;
        if (setup.unprivileged && ::geteuid() == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                ::_exit(126);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    ProgramResult result;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    for (int open = 2; open > 0;) {
        if (::poll(fds, 2, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

/// How many lines of `text` hold `piece`.
inline int CountLines(std::string_view text, std::string_view piece) {
    int count = 0;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        if (text.substr(0, end).find(piece) != std::string_view::npos) ++count;
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return count;
}

}  // namespace em::test
