// Frame rate of the GL backend at 1280x720 offscreen: a small scene like a level in play (a
// ribbon track, 50 blocks and gems, 100 particles, labels and UI text) and a stress scene of
// 2,000 boxes, each drawn plain (no shadows, no multisampling) and full (sun shadows and 4x
// multisampling), one after the other in the same run. Prints finished frames per second, the
// 99th-percentile frame time, draw calls and heap allocations per frame once warm.
//
//   render_bench [--frames N] [--msaa S] [--demo out.png]     (--msaa: samples of "full")
//
// --demo renders the small scene once and writes it as a PNG instead of timing.

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/render.h"
#include "platform/window/window.h"

// Counts every operator new so the bench can show what a warm frame allocates.
#include "measure/counting_new.h"

namespace em {
namespace {

constexpr glm::ivec2 kSize{1280, 720};
constexpr float kTrackWidth = 6.0f;

float TrackX(float z) {
    return 3.0f * std::sin(z / 25.0f);
}

MeshId CreateTrack(RenderBackend& backend) {
    std::vector<glm::vec3> centre, right;
    for (float z = 10.0f; z >= -240.0f; z -= 2.0f) {
        centre.push_back({TrackX(z), 0.0f, z});
        const glm::vec3 forward =
            glm::normalize(glm::vec3(TrackX(z - 1.0f) - TrackX(z + 1.0f), 0.0f, -2.0f));
        right.push_back(glm::normalize(glm::cross(forward, glm::vec3(0, 1, 0))));
    }
    return backend.CreateMesh(MakeRibbon(centre, right, kTrackWidth));
}

RenderCamera MakeCamera(glm::vec3 eye, glm::vec3 target) {
    RenderCamera camera;
    camera.position = eye;
    camera.view = glm::lookAt(eye, target, glm::vec3(0, 1, 0));
    camera.projection =
        glm::perspective(glm::radians(60.0f), static_cast<float>(kSize.x) / kSize.y, 0.1f, 300.0f);
    camera.clearColor = {0.55f, 0.72f, 0.92f, 1.0f};
    return camera;
}

glm::mat4 Placed(glm::vec3 position, glm::vec3 scale, float yaw = 0.0f) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), position);
    m = glm::rotate(m, yaw, glm::vec3(0, 1, 0));
    return glm::scale(m, scale);
}

// A level in play: the runner on a curving track, blocks and gems ahead, a spray of sparks,
// gate labels, and the HUD.
void BuildSmallScene(RenderFrame& frame, MeshId track, float time) {
    frame.Clear();
    const float playerZ = -time * 8.0f;
    const glm::vec3 player(TrackX(playerZ), 0.0f, playerZ);
    frame.camera = MakeCamera(player + glm::vec3(0, 5, 9), player + glm::vec3(0, 1, -8));
    frame.fog = {true, glm::vec3(frame.camera.clearColor), 40.0f, 140.0f};
    frame.light.direction = {-0.4f, -1.0f, -0.5f};

    frame.meshes.push_back({track, glm::mat4(1.0f), {0.85f, 0.62f, 0.38f, 1.0f}});
    MeshDraw runner;
    runner.mesh = PrimitiveMeshId(Primitive::Capsule);
    runner.model = Placed(player + glm::vec3(0, 1.0f, 0), glm::vec3(0.8f, 0.5f, 0.8f));
    runner.baseColor = {0.2f, 0.45f, 0.95f, 1.0f};
    frame.meshes.push_back(runner);
    for (int i = 0; i < 50; ++i) {
        const float z = playerZ - 6.0f - 3.5f * i;
        const float lane = static_cast<float>(i % 3 - 1) * 1.8f;
        MeshDraw d;
        if (i % 5 == 4) {
            d.mesh = PrimitiveMeshId(Primitive::Octahedron);
            d.model = Placed({TrackX(z) + lane, 0.9f, z}, glm::vec3(0.6f), time * 2.0f + i);
            d.baseColor = {0.2f, 0.9f, 0.5f, 1.0f};
            d.emission = {0.05f, 0.25f, 0.1f, 0.0f};
        } else {
            d.mesh = PrimitiveMeshId(Primitive::Box);
            d.model = Placed({TrackX(z) + lane, 0.5f, z}, glm::vec3(1.0f), 0.2f * i);
            d.baseColor = {0.55f + 0.09f * (i % 4), 0.35f, 0.25f, 1.0f};
        }
        frame.meshes.push_back(d);
    }
    MeshDraw gate;
    gate.mesh = PrimitiveMeshId(Primitive::Box);
    gate.model = Placed({TrackX(playerZ - 20) + 1.5f, 1.5f, playerZ - 20}, {2.8f, 3.0f, 0.2f});
    gate.baseColor = {0.2f, 0.8f, 1.0f, 0.45f};
    gate.transparent = true;
    frame.meshes.push_back(gate);
    gate.model = Placed({TrackX(playerZ - 20) - 1.5f, 1.5f, playerZ - 20}, {2.8f, 3.0f, 0.2f});
    gate.baseColor = {1.0f, 0.3f, 0.3f, 0.45f};
    frame.meshes.push_back(gate);
    frame.AddWorldText("+20", {TrackX(playerZ - 20) + 1.5f, 2.0f, playerZ - 19.8f}, 0.9f,
                       {1, 1, 1, 1});
    frame.AddWorldText("x2", {TrackX(playerZ - 20) - 1.5f, 2.0f, playerZ - 19.8f}, 0.9f,
                       {1, 1, 1, 1});

    for (int i = 0; i < 100; ++i) {
        const float a = static_cast<float>(i) * 2.399f;  // golden angle spreads them evenly
        const float r = 0.3f + 0.012f * i;
        const float h = std::fmod(time * 2.0f + 0.01f * i, 1.0f);
        frame.particles.push_back(
            {player + glm::vec3(r * std::cos(a), 0.3f + 1.8f * h, r * std::sin(a) + 0.6f),
             0.18f,
             {1.0f, 0.8f, 0.2f, 1.0f - h},
             ImageId{}});
    }
    std::array<glm::vec3, 12> trail;
    for (size_t i = 0; i < trail.size(); ++i) {
        const float z = playerZ + 0.5f + 0.4f * static_cast<float>(i);
        trail[i] = {TrackX(z), 0.15f, z};
    }
    frame.AddLine(trail, 0.35f, {1, 1, 1, 0.9f}, {1, 1, 1, 0.0f});
    SpriteDraw glow;
    glow.position = player + glm::vec3(0, 2.4f, 0);
    glow.size = {0.5f, 0.5f};
    glow.color = {1.0f, 0.9f, 0.3f, 0.9f};
    frame.sprites.push_back(glow);

    // HUD: a money panel, the level, a hint, and a button.
    frame.AddUiRect({16, 16, 220, 56}, {0.0f, 0.0f, 0.0f, 0.45f});
    frame.AddUiText("$ 1,250", PixelRect{16, 16, 220, 56}, 32, {1.0f, 0.85f, 0.2f, 1.0f},
                    TextAlign::Center, VerticalAlign::Middle);
    frame.AddUiText("LEVEL 3", glm::vec2(640, 24), 28, {1, 1, 1, 1}, TextAlign::Center);
    frame.AddUiText("Drag to steer, tap to jump. Small print stays readable at 14 px.",
                    glm::vec2(640, 62), 14, {1, 1, 1, 1}, TextAlign::Center);
    frame.AddUiRect({540, 600, 200, 70}, {0.15f, 0.65f, 0.3f, 0.95f});
    frame.AddUiText("PLAY", PixelRect{540, 600, 200, 70}, 40, {1, 1, 1, 1}, TextAlign::Center,
                    VerticalAlign::Middle);
    frame.AddUiText("Åland – café ★", glm::vec2(1264, 690), 20, {1, 1, 1, 0.9f}, TextAlign::Right,
                    VerticalAlign::Bottom);
}

void BuildStressScene(RenderFrame& frame, float time) {
    frame.Clear();
    frame.camera = MakeCamera({0, 30, 45}, {0, 0, -10});
    frame.fog.enabled = false;
    for (int i = 0; i < 2000; ++i) {
        const int x = i % 50 - 25, z = i / 50;
        MeshDraw d;
        d.mesh = PrimitiveMeshId(Primitive::Box);
        d.model = Placed({x * 1.5f, 0.5f + 0.3f * std::sin(time + i), -z * 1.5f}, glm::vec3(1));
        d.baseColor = {0.3f + 0.7f * ((i * 37) % 100) / 100.0f, 0.5f, 0.7f, 1.0f};
        frame.meshes.push_back(d);
    }
    frame.AddUiText("2,000 boxes", glm::vec2(20, 20), 24, {1, 1, 1, 1});
}

struct Result {
    double fps = 0;
    double p99Ms = 0;
    int drawCalls = 0;
    double allocationsPerFrame = 0;
};

template <class Build>
Result Measure(Window& window, RenderFrame& frame, int frames, Build&& build) {
    using Clock = std::chrono::steady_clock;
    RenderBackend& backend = window.Backend();
    for (int i = 0; i < 30; ++i) {  // warm up: buffers grow to size, shaders get compiled
        window.Poll();
        build(frame, i / 60.0f);
        backend.Render(frame);
        window.Present();
    }
    std::vector<double> times;
    times.reserve(static_cast<size_t>(frames));
    const long long allocationsBefore = em::measure::Allocations();
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) {
        const auto t0 = Clock::now();
        window.Poll();
        build(frame, (30 + i) / 60.0f);
        backend.Render(frame);
        window.Present();
        window.Finish();  // count finished frames only
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    const double total = std::chrono::duration<double>(Clock::now() - start).count();
    const long long allocations = em::measure::Allocations() - allocationsBefore;
    std::sort(times.begin(), times.end());
    Result r;
    r.fps = frames / total;
    r.p99Ms = times[static_cast<size_t>(0.99 * (times.size() - 1))];
    r.drawCalls = backend.Stats().drawCalls;
    r.allocationsPerFrame = static_cast<double>(allocations) / frames;
    return r;
}

int Run(int argc, char** argv) {
    int frames = 600;
    int msaa = 0;
    std::string demo;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--frames")) frames = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--msaa")) msaa = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--demo")) demo = argv[i + 1];
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);  // keep a driver the caller chose (x11 on Xvfb)
    WindowOptions options;
    options.width = kSize.x;
    options.height = kSize.y;
    options.vsync = false;
    options.fpsCap = 0;
    options.msaaSamples = msaa;
    std::string error;
    const auto created = std::chrono::steady_clock::now();
    auto window = Window::Create(options, &error);
    const double createMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - created)
            .count();
    if (!window) {
        std::fprintf(stderr, "render_bench: %s\n", error.c_str());
        return 1;
    }
    RenderFrame frame;
    const MeshId track = CreateTrack(window->Backend());
    // The first frame pays for compiling the shaders' machine code on software GL.
    window->Poll();
    BuildSmallScene(frame, track, 0.0f);
    window->Backend().Render(frame);
    window->Present();
    const double firstFrameMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - created)
            .count();
    if (!demo.empty()) {
        window->Poll();
        BuildSmallScene(frame, track, 1.0f);
        window->Backend().Render(frame);
        const bool ok = window->Backend().Screenshot(demo);
        std::printf("%s %s\n", ok ? "wrote" : "could not write", demo.c_str());
        return ok ? 0 : 1;
    }
    std::printf("render_bench on '%s', %dx%d, %d frames per scene (finished frames)\n",
                std::string(window->VideoDriver()).c_str(), kSize.x, kSize.y, frames);
    const auto loaded = std::chrono::steady_clock::now();
    const Font font = Font::Load(Font::kDefaultPath, Font::Bake::MetricsAndAtlas);
    const double fontMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - loaded)
            .count();
    std::printf(
        "start-up      window + GL backend %.1f ms (font atlas alone %.1f ms, %dx%d), "
        "first frame shown at %.1f ms\n",
        createMs, fontMs, font.Atlas().width, font.Atlas().height, firstFrameMs);
    // "plain" draws without the costly parts of the picture (no shadow map, no multisampling),
    // as the renderer did before them; "full" with shadows and 4x multisampling.
    struct Picture {
        const char* name;
        int msaa;
        bool shadows;
    };
    for (const Picture& picture : {Picture{"plain", 0, false}, Picture{"full", 4, true}}) {
        window->SetPictureLimits(picture.msaa > 0 && msaa > 0 ? msaa : picture.msaa,
                                 picture.shadows);
        const Result small = Measure(
            *window, frame, frames, [&](RenderFrame& f, float t) { BuildSmallScene(f, track, t); });
        std::printf(
            "small scene  %-5s %7.1f fps  p99 %6.2f ms  %3d draw calls  %.2f allocations/frame\n",
            picture.name, small.fps, small.p99Ms, small.drawCalls, small.allocationsPerFrame);
        const Result stress = Measure(*window, frame, frames, BuildStressScene);
        std::printf(
            "2,000 boxes  %-5s %7.1f fps  p99 %6.2f ms  %3d draw calls  %.2f allocations/frame\n",
            picture.name, stress.fps, stress.p99Ms, stress.drawCalls, stress.allocationsPerFrame);
    }
    return 0;
}

}  // namespace
}  // namespace em

int main(int argc, char** argv) {
    return em::Run(argc, argv);
}
