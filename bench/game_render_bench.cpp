// The game scene's level 1 run (the scripted finger of game_bench) drawn offscreen, counting
// only finished frames (glFinish after each): frames per second, mean, median and
// 99th-percentile frame time, and per pass (shadow map, 3D, the anti-aliasing filter and what
// follows it, UI) the draw calls and triangles of a frame and, with --pass-times, the time each
// pass takes to finish (a glFinish after every pass, which stalls the pipeline and so slows
// the frame itself a little).
//
//   SDL_VIDEODRIVER=offscreen build/release/bench/game_render_bench
//       [--runs R] [--frames N] [--size WxH]... [--aa fxaa|msaa|off]... [--pass-times]
//       [--no-shadows]
//
// Without --size and --aa it draws every anti-aliasing mode at 540x960 and 1080x1920. The runs
// of all settings take turns (round 1 of each, then round 2 ...), so a machine that gets busier
// slows them alike; the last lines are the medians of the rounds.

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "measure/level_one_run.h"
#include "platform/render/scene_renderer.h"
#include "platform/ui/ui_renderer.h"
#include "platform/window/window.h"

namespace {

using namespace em;
using Clock = std::chrono::steady_clock;

struct Setting {
    glm::ivec2 size;
    AntiAliasing aa;
};

struct PassFigures {
    double drawCalls = 0, triangles = 0, ms = 0;  // means per warm frame
};

struct Result {
    bool ok = false;
    bool won = false;
    size_t frames = 0;
    double fps = 0, mean = 0, p50 = 0, p99 = 0;
    PassFigures shadow, scene, post, ui;
    double culledView = 0, culledShadow = 0;
};

double Percentile(const std::vector<double>& sorted, double q) {
    return sorted[static_cast<size_t>(q * static_cast<double>(sorted.size() - 1))];
}

Result RunOnce(const Setting& setting, size_t limit, bool passTimes, bool shadows) {
    Result r;
    std::string error;
    auto run = measure::LevelOneRun::Open("em_game_render_bench", &error);
    if (!run) {
        std::fprintf(stderr, "game_render_bench: %s\n", error.c_str());
        return r;
    }
    app::GameSession* session = &run->Session();
    WindowOptions wo;
    wo.width = setting.size.x;
    wo.height = setting.size.y;
    wo.vsync = false;
    wo.fpsCap = 0;  // measure, do not pace
    wo.antiAliasing = setting.aa;
    wo.shadows = shadows;
    auto window = Window::Create(wo, &error);
    if (!window) {
        std::printf("game_render_bench: no GL context (%s)\n", error.c_str());
        return r;
    }
    window->SetPassTiming(passTimes);
    session->Images().Upload(window->Backend());
    Engine& engine = session->GetEngine();
    run->SetScreen(glm::vec2(window->PixelSize()));

    auto sceneRenderer = std::make_unique<SceneRenderer>(window->Backend());
    RenderFrame frame;
    std::vector<double> ms;
    std::vector<RenderStats> stats;
    ms.reserve(limit);
    stats.reserve(limit);
    while (ms.size() < limit && !run->Won()) {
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
        stats.push_back(window->Backend().Stats());
    }
    r.won = run->Won();
    r.frames = ms.size();
    // The first second warms caches and the driver; measure the rest.
    const size_t first = std::min<size_t>(60, ms.size() / 2);
    std::vector<double> warm(ms.begin() + static_cast<std::ptrdiff_t>(first), ms.end());
    std::sort(warm.begin(), warm.end());
    double total = 0;
    for (double v : warm)
        total += v;
    const double n = static_cast<double>(warm.size());
    r.mean = total / n;
    r.fps = 1000.0 / r.mean;
    r.p50 = Percentile(warm, 0.5);
    r.p99 = Percentile(warm, 0.99);
    const auto add = [&](PassFigures& f, const PassStats& s) {
        f.drawCalls += s.drawCalls / n;
        f.triangles += s.triangles / n;
        f.ms += s.ms / n;
    };
    for (size_t i = first; i < stats.size(); ++i) {
        add(r.shadow, stats[i].shadow);
        add(r.scene, stats[i].scene);
        add(r.post, stats[i].post);
        add(r.ui, stats[i].ui);
        r.culledView += stats[i].culledFromView / n;
        r.culledShadow += stats[i].culledFromShadow / n;
    }
    r.ok = true;
    // The renderer and the pictures let go of their GL objects before the window's context goes.
    sceneRenderer.reset();
    session->Images().Release();
    window.reset();
    run.reset();
    return r;
}

void PrintPass(const char* name, const PassFigures& f, bool passTimes) {
    std::printf(" %s=%.0f/%.0f", name, f.drawCalls, f.triangles);
    if (passTimes) std::printf("/%.2fms", f.ms);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

bool ParseSize(const char* text, glm::ivec2& out) {
    int w = 0, h = 0;
    if (std::sscanf(text, "%dx%d", &w, &h) != 2 || w < 64 || h < 64 || w > 8192 || h > 8192)
        return false;
    out = {w, h};
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    size_t limit = 3600;  // at most this many frames a run (the whole level is about 1,300)
    int runs = 1;
    bool passTimes = false, shadows = true;
    std::vector<glm::ivec2> sizes;
    std::vector<AntiAliasing> modes;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        glm::ivec2 size;
        AntiAliasing mode;
        if (arg == "--frames" && value) {
            limit = static_cast<size_t>(std::max(120, std::atoi(value)));
            ++i;
        } else if (arg == "--runs" && value) {
            runs = std::max(1, std::atoi(value));
            ++i;
        } else if (arg == "--size" && value && ParseSize(value, size)) {
            sizes.push_back(size);
            ++i;
        } else if (arg == "--aa" && value && ParseAntiAliasing(value, mode)) {
            modes.push_back(mode);
            ++i;
        } else if (arg == "--pass-times") {
            passTimes = true;
        } else if (arg == "--no-shadows") {
            shadows = false;
        } else {
            std::fprintf(stderr,
                         "game_render_bench: unknown or incomplete argument '%s' (--runs R, "
                         "--frames N, --size WxH, --aa fxaa|msaa|off, --pass-times, "
                         "--no-shadows)\n",
                         arg.c_str());
            return 2;
        }
    }
    if (sizes.empty()) sizes = {{540, 960}, {1080, 1920}};
    if (modes.empty()) modes = {AntiAliasing::Fxaa, AntiAliasing::Msaa, AntiAliasing::Off};
    std::vector<Setting> settings;
    for (const glm::ivec2 size : sizes)
        for (const AntiAliasing mode : modes)
            settings.push_back({size, mode});

    std::vector<std::vector<Result>> results(settings.size());
    for (int round = 0; round < runs; ++round) {
        for (size_t s = 0; s < settings.size(); ++s) {
            const Setting& setting = settings[s];
            const Result r = RunOnce(setting, limit, passTimes, shadows);
            if (!r.ok) return 0;  // no GL here: said above
            results[s].push_back(r);
            std::printf(
                "game_render_bench: size=%dx%d aa=%s shadows=%d frames=%zu won=%d fps=%.1f "
                "mean_ms=%.2f p50_ms=%.2f p99_ms=%.2f calls/triangles%s:",
                setting.size.x, setting.size.y, AntiAliasingName(setting.aa).data(),
                shadows ? 1 : 0, r.frames, r.won ? 1 : 0, r.fps, r.mean, r.p50, r.p99,
                passTimes ? "/finish" : "");
            PrintPass("shadow", r.shadow, passTimes);
            PrintPass("scene", r.scene, passTimes);
            PrintPass("post", r.post, passTimes);
            PrintPass("ui", r.ui, passTimes);
            std::printf(" culled_view=%.0f culled_shadow=%.0f\n", r.culledView, r.culledShadow);
            std::fflush(stdout);
        }
    }
    if (runs > 1) {
        for (size_t s = 0; s < settings.size(); ++s) {
            std::vector<double> fps, p50, p99;
            for (const Result& r : results[s]) {
                fps.push_back(r.fps);
                p50.push_back(r.p50);
                p99.push_back(r.p99);
            }
            std::printf(
                "game_render_bench: median of %d size=%dx%d aa=%s fps=%.1f p50_ms=%.2f "
                "p99_ms=%.2f\n",
                runs, settings[s].size.x, settings[s].size.y,
                AntiAliasingName(settings[s].aa).data(), Median(fps), Median(p50), Median(p99));
        }
    }
    return 0;
}
