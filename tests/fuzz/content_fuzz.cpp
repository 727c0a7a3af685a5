// The content loader takes any scene file: it either refuses the content with its errors, or
// the scene loads beside the shipped templates and data, wakes, and runs two frames.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/game_session.h"
#include "platform/core/log.h"

namespace {

namespace fs = std::filesystem;

// A copy of the shipped content whose only scene is the fuzzed one.
const fs::path& ContentCopy() {
    static const fs::path folder = [] {
        const fs::path f =
            fs::temp_directory_path() / ("em-fuzz-content-" + std::to_string(::getpid()));
        fs::remove_all(f);
        fs::copy(fs::path(EM_SOURCE_DIR) / "content", f, fs::copy_options::recursive);
        fs::remove_all(f / "scenes");
        fs::create_directories(f / "scenes");
        std::ofstream(f / "project.json") << R"({"scenes": ["scenes/fuzz.json"]})";
        std::atexit([] {  // the copy goes with the process, however many inputs it ran
            std::error_code ec;
            fs::remove_all(
                fs::temp_directory_path() / ("em-fuzz-content-" + std::to_string(::getpid())), ec);
        });
        return f;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    em::LogCapture quiet;  // refused content is the common case: keep the output readable
    const fs::path& content = ContentCopy();
    std::ofstream(content / "scenes" / "fuzz.json", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    em::app::RunOptions options;
    options.headless = true;
    options.contentDir = content;
    std::string error;
    // An empty save folder keeps the preferences in memory: nothing is written anywhere.
    std::unique_ptr<em::app::GameSession> session =
        em::app::GameSession::Open(options, /*saveDir=*/{}, &error);
    if (!session) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    session->Frame();
    session->Frame();
    return 0;
}
