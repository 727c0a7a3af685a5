#include "app/game_app.h"

#include <cstdio>

#include "platform/core/engine.h"

namespace em::app {

void RegisterGameTypes() {}

int RunGame(const RunOptions& options) {
    Engine engine({options.seed, options.saveDir});
    const int64_t frames = options.frames.value_or(600);
    for (int64_t i = 0; i < frames; ++i)
        engine.RunFrame(1.0 / 60.0);
    std::printf("frames=%lld\n", static_cast<long long>(frames));
    return 0;
}

}  // namespace em::app
