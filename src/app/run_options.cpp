#include "app/run_options.h"

#include <cstdlib>

namespace em::app {

std::filesystem::path DefaultSaveDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "epoch-miner";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "epoch-miner";
    return std::filesystem::current_path() / "save";
}

std::filesystem::path DefaultContentDir() {
    if (const char* dir = std::getenv("EM_CONTENT_DIR"); dir && *dir) return dir;
#ifdef EM_SOURCE_CONTENT_DIR
    if (std::filesystem::is_directory(EM_SOURCE_CONTENT_DIR)) return EM_SOURCE_CONTENT_DIR;
#endif
    return std::filesystem::current_path() / "content";
}

}  // namespace em::app
