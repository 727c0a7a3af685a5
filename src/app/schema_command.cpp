/*
 * Turns one command-line request into schema files, reporting the outcome as text and a process
 * exit code.
 */
#include "app/schema_command.h"

#include <cstdio>
#include <string>

#include "app/game_app.h"
#include "platform/content/schema_writer.h"

namespace em::app {

int WriteSchemasCommand(const std::filesystem::path& dir) {
    // Comes before the write, since the schemas describe the types registered by then.
    RegisterGameTypes();
    std::string error;
    if (!WriteContentSchemas(dir, &error)) {
        std::fprintf(stderr, "epoch-miner: --schema: %s\n", error.c_str());
        return 3;
    }
    std::printf("epoch-miner: content schemas written to %s (data, template, scene, project)\n",
                dir.string().c_str());
    return 0;
}

}  // namespace em::app
