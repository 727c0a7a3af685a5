#pragma once
// The game's window: an SDL2 window with an OpenGL 3.3 core context, its input turned into
// plain events, and the GL render backend drawing into it. Nothing outside this folder sees
// SDL or GL.
//
// Folder contents:
//   window.h           Window, WindowOptions (this file)
//   window_events.h    WindowEvents, WindowPointerEvent: what Poll reports
//   pointer_tracker.h  PointerTracker: mouse and touches folded into one finger
//   frame_pacer.h      FramePacer: the frame-rate cap when vsync does not hold swaps back
//   gl_backend.h       GlBackend: the RenderBackend behind Window::Backend()
//   gl_shaders.h       the backend's GLSL programs
//   gl_surface.h       the true size of the GL surface, which the window system may misreport
//
// Works with SDL_VIDEODRIVER=offscreen (no display server at all) and under Xvfb.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

#include "platform/render/render_backend.h"
#include "platform/window/window_events.h"

namespace em {

/// How the window opens.
struct WindowOptions {
    /// Title bar text.
    std::string title = "Epoch Miner";
    /// Client area in screen points; on a high-DPI display the drawable has more pixels, and
    /// the game draws at the drawable's size.
    int width = 1280;
    /// Client area height in screen points.
    int height = 720;
    /// Start in desktop fullscreen; F11 toggles at run time.
    bool fullscreen = false;
    /// Wait for the display on each swap when it can.
    bool vsync = true;
    /// Most frames per second Present lets through; 0 for no cap (benchmarks).
    int fpsCap = 60;
    /// Anti-aliasing of the 3D pass; none: the filter on software GL and in a browser,
    /// multisampling elsewhere.
    std::optional<AntiAliasing> antiAliasing;
    /// Multisample anti-aliasing samples of the 3D pass (0 = off), at most what the driver
    /// offers.
    int msaaSamples = 4;
    /// The sun may cast shadows (scenes can still switch them off).
    bool shadows = true;
    /// The user may resize the window.
    bool resizable = true;
    /// Scale the size down, keeping its shape, when it does not fit the display (never with
    /// the offscreen driver, whose size is exactly what was asked).
    bool fitToDisplay = false;
    /// The UI font; a missing font is logged and texts are not drawn.
    std::string fontPath = Font::kDefaultPath;
};

/// One open window. Create at most one at a time; destroy it on the thread that made it.
class Window {
  public:
    /// Opens the window and its GL context. nullptr, with a message in error, when there is no
    /// display or no GL 3.3 core context (headless runs then use NullRenderBackend).
    static std::unique_ptr<Window> Create(const WindowOptions& options, std::string* error);
    /// Closes the window: the backend and its GL objects go first, then the context.
    ~Window();
    /// One window owns one context: not copyable.
    Window(const Window&) = delete;
    /// Not assignable either.
    Window& operator=(const Window&) = delete;

    /// Drains the system's event queue. The result is reused: valid until the next Poll.
    const WindowEvents& Poll();
    /// Most frames per second Present lets through (0: no cap); the game's target frame rate.
    void SetFrameRateCap(int fps);
    /// Shows the rendered frame, then waits as needed to hold the frame-rate cap.
    void Present();

    /// Changes the most anti-aliasing samples and whether shadows may be drawn (see
    /// WindowOptions), from the next frame on.
    void SetPictureLimits(int msaaSamples, bool shadows);
    /// Changes the anti-aliasing of the 3D pass from the next frame on.
    void SetAntiAliasing(AntiAliasing mode);
    /// Finishes and times every pass of each frame (RenderStats' pass times); benchmarks only.
    void SetPassTiming(bool on);
    /// Waits until the GPU has finished every frame handed to it (benchmarks count finished
    /// frames only).
    void Finish();
    /// The GL backend drawing into this window; lives as long as the window.
    RenderBackend& Backend();
    /// Drawable size in pixels (the UI's coordinate range).
    glm::ivec2 PixelSize() const;

    /// Switches between a window and desktop fullscreen.
    void SetFullscreen(bool fullscreen);
    /// True in fullscreen.
    bool IsFullscreen() const;
    /// The SDL video driver in use ("x11", "wayland", "offscreen"), for logs.
    std::string_view VideoDriver() const;

  private:
    struct Impl;
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace em
