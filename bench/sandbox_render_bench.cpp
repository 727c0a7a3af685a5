// Frames per second and the 99th-percentile frame time of the shipped facilities sandbox drawn
// at 1280x720 offscreen (the whole frame: game logic, physics, the draw list, the UI and the
// GL draw), with the draw calls per frame. Prints one line per scene.
//
//   SDL_VIDEODRIVER=offscreen build/release/bench/sandbox_render_bench [frames]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/game_app.h"
#include "foundations/blackboard.h"
#include "platform/content/content.h"
#include "platform/engine/engine.h"
#include "platform/render/scene_renderer.h"
#include "platform/ui/ui_renderer.h"
#include "platform/window/window.h"

int main(int argc, char** argv) {
    using namespace em;
    const int frames = argc > 1 ? std::max(60, std::atoi(argv[1])) : 600;
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    app::RegisterGameTypes();
    const std::filesystem::path save =
        std::filesystem::temp_directory_path() / "em_sandbox_render_bench";
    // "plain" is the picture without its costly parts (no shadow map, no multisampling), as the
    // renderer drew before them; "full" has both. Each scene runs in both, one after the other.
    struct Picture {
        const char* name;
        int msaa;
        bool shadows;
    };
    std::vector<Picture> pictures = {{"plain", 0, false}, {"full", 4, true}};
    if (const char* only = std::getenv("EM_BENCH_PICTURES"); only && std::string(only) == "all")
        pictures = {
            {"plain", 0, false}, {"msaa", 4, false}, {"shadows", 0, true}, {"full", 4, true}};
    for (const char* scene : {"Facilities", "Sandbox"})
        for (const Picture& picture : pictures) {
            Engine engine({.seed = 1, .saveDir = save});
            LoadResult content = ContentDatabase::Load(EM_SOURCE_DIR "/content");
            if (!content.Ok()) {
                std::fprintf(stderr, "%s\n", content.FormatErrors().c_str());
                return 2;
            }
            InitialiseDataBank();
            SceneManager scenes(*content.database);
            scenes.LoadSceneNow(scene);
            WindowOptions wo;
            wo.vsync = false;
            wo.fpsCap = 0;  // measure, do not pace
            wo.msaaSamples = picture.msaa;
            wo.shadows = picture.shadows;
            std::string error;
            auto window = Window::Create(wo, &error);
            if (!window) {
                std::printf("sandbox_render_bench: no GL context (%s)\n", error.c_str());
                return 0;
            }
            SceneRenderer sceneRenderer(window->Backend());
            RenderFrame frame;
            std::vector<double> ms;
            ms.reserve(static_cast<size_t>(frames));
            int drawCalls = 0;
            for (int i = 0; i < frames; ++i) {
                const auto t0 = std::chrono::steady_clock::now();
                window->Poll();
                engine.GetInput().screenSize = window->PixelSize();
                engine.RunFrame(1.0 / 60.0);
                sceneRenderer.Build(frame, window->PixelSize());
                AppendUi(frame, window->PixelSize());
                window->Backend().Render(frame);
                window->Present();
                window->Finish();  // count finished frames only
                const auto t1 = std::chrono::steady_clock::now();
                ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
                drawCalls = window->Backend().Stats().drawCalls;
            }
            // The first second warms caches and the driver; measure the rest.
            std::vector<double> warm(ms.begin() + 60, ms.end());
            std::sort(warm.begin(), warm.end());
            double total = 0;
            for (double v : warm)
                total += v;
            const double mean = total / static_cast<double>(warm.size());
            const double p99 =
                warm[static_cast<size_t>(0.99 * static_cast<double>(warm.size() - 1))];
            std::printf(
                "sandbox_render_bench: scene=%s picture=%s size=%dx%d frames=%zu fps=%.0f "
                "mean_ms=%.2f p99_ms=%.2f draw_calls=%d\n",
                scene, picture.name, window->PixelSize().x, window->PixelSize().y, warm.size(),
                1000.0 / mean, mean, p99, drawCalls);
            engine.ResetScene("Done");
        }
    std::filesystem::remove_all(save);
    return 0;
}
