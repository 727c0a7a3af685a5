// The game scene's level 1 run (the scripted finger of game_bench) drawn offscreen at 540x960:
// frames per second counting only finished frames (glFinish after each), the 99th-percentile
// frame time, and the draw calls per frame (mean and most).
//
//   SDL_VIDEODRIVER=offscreen build/release/bench/game_render_bench [most frames]

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "game_run.h"
#include "platform/render/scene_renderer.h"
#include "platform/ui/ui_renderer.h"
#include "platform/window/window.h"

int main(int argc, char** argv) {
    using namespace em;
    // At most this many frames (default: the whole level, about 1,300).
    const size_t limit = argc > 1 ? static_cast<size_t>(std::max(120, std::atoi(argv[1]))) : 3600;
    using Clock = std::chrono::steady_clock;
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const auto save = bench::FreshSave("em_game_render_bench");
    std::string error;
    auto session = app::GameSession::Open(bench::GameOptions(), save, &error);
    if (!session) {
        std::fprintf(stderr, "game_render_bench: %s\n", error.c_str());
        return 2;
    }
    WindowOptions wo;
    wo.width = 540;
    wo.height = 960;
    wo.vsync = false;
    wo.fpsCap = 0;  // measure, do not pace
    auto window = Window::Create(wo, &error);
    if (!window) {
        std::printf("game_render_bench: no GL context (%s)\n", error.c_str());
        return 0;
    }
    session->Images().Upload(window->Backend());
    Engine& engine = session->GetEngine();
    bench::ScriptedFinger finger;
    finger.screen = glm::vec2(window->PixelSize());
    finger.steps = bench::WinningLine(1.0);
    engine.SetInputSource(&finger);

    auto sceneRenderer = std::make_unique<SceneRenderer>(window->Backend());
    RenderFrame frame;
    std::vector<double> ms;
    long long drawCallsTotal = 0;
    int drawCallsMost = 0;
    while (ms.size() < limit && bench::GameState(engine) != "Win") {
        const auto t0 = Clock::now();
        window->Poll();
        engine.GetInput().screenSize = window->PixelSize();
        engine.RunFrame(1.0 / 60.0);
        sceneRenderer->Build(frame, window->PixelSize());
        AppendUi(frame, window->PixelSize());
        window->Backend().Render(frame);
        glFinish();  // a frame counts once the GPU has finished it
        window->Present();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        const int calls = window->Backend().Stats().drawCalls;
        drawCallsTotal += calls;
        drawCallsMost = std::max(drawCallsMost, calls);
    }
    const bool won = bench::GameState(engine) == "Win";
    // The first second warms caches and the driver; measure the rest.
    std::vector<double> warm(ms.begin() + std::min<size_t>(60, ms.size() / 2), ms.end());
    std::sort(warm.begin(), warm.end());
    double total = 0;
    for (double v : warm)
        total += v;
    const double mean = total / static_cast<double>(warm.size());
    const double p99 = warm[static_cast<size_t>(0.99 * static_cast<double>(warm.size() - 1))];
    std::printf(
        "game_render_bench: size=%dx%d frames=%zu won=%d fps=%.0f mean_ms=%.2f p99_ms=%.2f "
        "draw_calls_mean=%.0f draw_calls_most=%d\n",
        window->PixelSize().x, window->PixelSize().y, ms.size(), won ? 1 : 0, 1000.0 / mean, mean,
        p99, static_cast<double>(drawCallsTotal) / static_cast<double>(ms.size()), drawCallsMost);
    std::fflush(stdout);
    // The renderer and the pictures let go of their GL objects before the window's context goes.
    sceneRenderer.reset();
    session->Images().Release();
    window.reset();
    session.reset();
    std::filesystem::remove_all(save);
    return 0;
}
