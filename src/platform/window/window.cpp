#include "platform/window/window.h"
#include "platform/window/rumble.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#else
#include <dlfcn.h>
#include <link.h>
#endif

#include <cstring>

// epoxy must come before any SDL GL header.
#include <SDL.h>
#include "platform/window/gl_api.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "platform/window/frame_pacer.h"
#include "platform/window/gl_backend.h"
#include "platform/window/gl_surface.h"
#include "platform/window/pointer_tracker.h"

namespace em {

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool videoStarted = false;
    std::unique_ptr<GlBackend> backend;
    std::unique_ptr<Rumble> rumble;  // haptic pulses on a controller, when one is plugged in
    PointerTracker pointer;
    WindowEvents events;
    FramePacer pacer{0.0, false};
    bool vsync = false;
    int fpsCap = 0;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::string driver;

    ~Impl() {
        rumble.reset();
        backend.reset();  // its GL objects need the context
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    glm::ivec2 pixelSize{0};  // the draw surface, refreshed by Poll

    // SDL's idea of the drawable; can differ from the real surface (see gl_surface.h).
    glm::ivec2 SdlDrawableSize() const {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        return {w, h};
    }

    glm::ivec2 SurfaceSize() const {
        const glm::ivec2 surface = CurrentGlSurfaceSize();
        return surface.x > 0 && surface.y > 0 ? surface : SdlDrawableSize();
    }

    // Mouse positions come in window points; the UI works in drawable pixels. SDL's own
    // drawable-to-window ratio gives the scale (2 on a doubled Wayland output, else 1).
    glm::vec2 MouseToPixels(int x, int y) const {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        const glm::ivec2 drawable = SdlDrawableSize();
        const float sx = w > 0 ? static_cast<float>(drawable.x) / w : 1.0f;
        const float sy = h > 0 ? static_cast<float>(drawable.y) / h : 1.0f;
        return {static_cast<float>(x) * sx, static_cast<float>(y) * sy};
    }

    // Touch positions come normalised to the window, 0..1.
    glm::vec2 TouchToPixels(float x, float y) const {
        return {x * static_cast<float>(pixelSize.x), y * static_cast<float>(pixelSize.y)};
    }

    void Handle(const SDL_Event& e);
};

void Window::Impl::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            events.quitRequested = true;
            break;
        case SDL_KEYDOWN:
            if (e.key.repeat) break;
            if (e.key.keysym.sym == SDLK_ESCAPE) events.escapePressed = true;
            if (e.key.keysym.sym == SDLK_F11) {
                const bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN;
                SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                events.fullscreenToggled = true;
            }
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    events.focusLost = true;
                    pointer.Cancel();
                    break;
#ifdef __EMSCRIPTEN__
                // A page in a hidden tab (or on a locked phone) gets no frames: the game
                // pauses as it does when sent to the background.
                case SDL_WINDOWEVENT_HIDDEN:
                    events.focusLost = true;
                    pointer.Cancel();
                    break;
#endif
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    events.focusGained = true;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    events.resized = true;
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    events.quitRequested = true;
                    break;
                default:
                    break;
            }
            break;
        // Mouse events SDL makes up from touches carry SDL_TOUCH_MOUSEID; the touch itself is
        // already handled, so they are dropped to avoid a double press.
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                pointer.MouseDown(MouseToPixels(e.button.x, e.button.y));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                pointer.MouseUp(MouseToPixels(e.button.x, e.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) {
                pointer.MouseMove(MouseToPixels(e.motion.x, e.motion.y));
            }
            break;
        case SDL_FINGERDOWN:
            if (e.tfinger.touchId != SDL_MOUSE_TOUCHID) {
                pointer.TouchDown(e.tfinger.touchId, e.tfinger.fingerId,
                                  TouchToPixels(e.tfinger.x, e.tfinger.y));
            }
            break;
        case SDL_FINGERMOTION:
            if (e.tfinger.touchId != SDL_MOUSE_TOUCHID) {
                pointer.TouchMove(e.tfinger.touchId, e.tfinger.fingerId,
                                  TouchToPixels(e.tfinger.x, e.tfinger.y));
            }
            break;
        case SDL_FINGERUP:
            if (e.tfinger.touchId != SDL_MOUSE_TOUCHID) {
                pointer.TouchUp(e.tfinger.touchId, e.tfinger.fingerId,
                                TouchToPixels(e.tfinger.x, e.tfinger.y));
            }
            break;
        default:
            break;
    }
}

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Window::~Window() = default;

namespace {

#ifndef __EMSCRIPTEN__
// The asked client size, scaled down (keeping its shape) to fit the display's usable area with a
// margin for the title bar; unchanged when it fits or the display cannot be asked.
glm::ivec2 FitToDisplay(glm::ivec2 wanted) {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        return wanted;
    const float scale = std::min({1.0f, 0.92f * static_cast<float>(usable.w) / wanted.x,
                                  0.92f * static_cast<float>(usable.h) / wanted.y});
    if (scale >= 1.0f) return wanted;
    spdlog::info("Window {}x{} does not fit the display ({}x{}); opening at {:.0f}%", wanted.x,
                 wanted.y, usable.w, usable.h, 100.0f * scale);
    return {std::max(1, static_cast<int>(wanted.x * scale)),
            std::max(1, static_cast<int>(wanted.y * scale))};
}
#endif

#ifdef __EMSCRIPTEN__
// In a browser the canvas is as big as the page makes it (CSS pixels); SDL scales it by the
// device's pixel ratio and follows it when the page resizes.
glm::ivec2 CanvasCssSize(glm::ivec2 fallback) {
    double w = 0.0, h = 0.0;
    if (emscripten_get_element_css_size("#canvas", &w, &h) != EMSCRIPTEN_RESULT_SUCCESS ||
        w < 1.0 || h < 1.0)
        return fallback;
    return {static_cast<int>(w), static_cast<int>(h)};
}

void KeepGlDriverLoaded() {}
#else
// Mesa's driver leaks one small block from a one-time initialiser and is unloaded when the
// window goes, which leaves a leak checker no module name to recognise it by. Keeping the
// driver loaded until exit (as it would stay for the game's whole run anyway) keeps its name.
void KeepGlDriverLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (std::strstr(info->dlpi_name, "_dri.so"))
                dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
#endif
}  // namespace

std::unique_ptr<Window> Window::Create(const WindowOptions& options, std::string* error) {
    const auto fail = [&](const std::string& why) -> std::unique_ptr<Window> {
        if (error) *error = why;
        return nullptr;
    };
    // Touches are the finger; mouse clicks must not come back as touches as well.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    auto impl = std::make_unique<Impl>();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return fail(
            fmt::format("no display ({}); set SDL_VIDEODRIVER=offscreen to render "
                        "without one, or run headless",
                        SDL_GetError()));
    }
    impl->videoStarted = true;
    impl->driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";

#ifdef __EMSCRIPTEN__
    // WebGL 2.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // Multisampling happens in the backend's scene target, not in the window's own buffer: the
    // UI then stays single-sampled, and the depth of the 3D pass can be kept as a texture.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
#ifdef __EMSCRIPTEN__
    // The page owns the layout: the canvas fills it and follows it.
    flags |= SDL_WINDOW_RESIZABLE;
    const glm::ivec2 wanted = CanvasCssSize({options.width, options.height});
#else
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const glm::ivec2 wanted = options.fitToDisplay && impl->driver != "offscreen"
                                  ? FitToDisplay({options.width, options.height})
                                  : glm::ivec2(options.width, options.height);
#endif
    impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                    SDL_WINDOWPOS_CENTERED, wanted.x, wanted.y, flags);
    if (!impl->window) {
        return fail(fmt::format("cannot open a window on '{}': {}", impl->driver, SDL_GetError()));
    }
    impl->context = SDL_GL_CreateContext(impl->window);
    KeepGlDriverLoaded();
    if (!impl->context) {
        return fail(
            fmt::format("no OpenGL 3.3 core context on '{}': {}", impl->driver, SDL_GetError()));
    }
    SDL_GL_MakeCurrent(impl->window, impl->context);

    // Adaptive vsync (-1) tears instead of stalling when a frame is late; plain vsync else.
    bool vsync = false;
#ifdef __EMSCRIPTEN__
    // The browser paces frames itself (one per display refresh); the swap interval is its
    // main loop's timing, set when that loop starts.
    vsync = options.vsync;
#else
    if (options.vsync) {
        vsync = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    } else {
        SDL_GL_SetSwapInterval(0);
    }
#endif
    // The offscreen driver has no display to wait for, whatever the swap interval says.
    if (impl->driver == "offscreen") vsync = false;
    impl->pacer = FramePacer(options.fpsCap, vsync);
    impl->vsync = vsync;
    impl->fpsCap = options.fpsCap;

    impl->pixelSize = impl->SurfaceSize();
    std::string why;
    impl->backend = GlBackend::Create(impl->pixelSize, options.fontPath, &why);
    if (!impl->backend) return fail(fmt::format("OpenGL backend on '{}': {}", impl->driver, why));
    impl->backend->SetPictureLimits(options.msaaSamples, options.shadows);
    impl->backend->SetAntiAliasing(
        options.antiAliasing.value_or(AutoAntiAliasing(impl->backend->Description())));
    const glm::ivec2 size = impl->pixelSize;
    const AntiAliasing aa = impl->backend->AntiAliasingMode();
    const std::string aaText = aa == AntiAliasing::Msaa
                                   ? fmt::format("{}x msaa", impl->backend->MultisampleCount())
                                   : std::string(AntiAliasingName(aa));
    spdlog::info("Window {}x{} px on '{}', {}, vsync {}, anti-aliasing {}, shadows {}", size.x,
                 size.y, impl->driver, impl->backend->Description(), vsync ? "on" : "off", aaText,
                 options.shadows ? "on" : "off");
    impl->events.pixelSize = size;
    impl->rumble = std::make_unique<Rumble>();
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

const WindowEvents& Window::Poll() {
    Impl& impl = *impl_;
    WindowEvents& events = impl.events;
    events.quitRequested = false;
    events.escapePressed = false;
    events.focusLost = false;
    events.focusGained = false;
    events.resized = false;
    events.fullscreenToggled = false;
    impl.pointer.ClearEvents();
    SDL_Event e;
    while (SDL_PollEvent(&e))
        impl.Handle(e);
    events.pointer.assign(impl.pointer.Events().begin(), impl.pointer.Events().end());
    const glm::ivec2 size = impl.SurfaceSize();
    // The window system may announce a resize the surface does not follow, or the other way.
    events.resized = size != impl.pixelSize;
    impl.pixelSize = size;
    events.pixelSize = size;
    impl.backend->SetPixelSize(size);
    return events;
}

void Window::SetFrameRateCap(int fps) {
    if (fps == impl_->fpsCap) return;
    impl_->fpsCap = fps;
    impl_->pacer = FramePacer(fps, impl_->vsync);
}

void Window::Present() {
    Impl& impl = *impl_;
    SDL_GL_SwapWindow(impl.window);
    impl.backend->MarkPresented();
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - impl.start).count();
    const double sleep = impl.pacer.AfterSwap(seconds);
#ifdef __EMSCRIPTEN__
    (void)sleep;  // the page must never block: the browser calls the next frame when it is due
#else
    if (sleep > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(sleep));
#endif
}

void Window::SetPictureLimits(int msaaSamples, bool shadows) {
    impl_->backend->SetPictureLimits(msaaSamples, shadows);
}

void Window::SetAntiAliasing(AntiAliasing mode) {
    impl_->backend->SetAntiAliasing(mode);
}

void Window::SetPassTiming(bool on) {
    impl_->backend->SetPassTiming(on);
}

void Window::Finish() {
    glFinish();
}

RenderBackend& Window::Backend() {
    return *impl_->backend;
}

glm::ivec2 Window::PixelSize() const {
    return impl_->pixelSize;
}

void Window::SetFullscreen(bool fullscreen) {
    SDL_SetWindowFullscreen(impl_->window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool Window::IsFullscreen() const {
    return (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN) != 0;
}

std::string_view Window::VideoDriver() const {
    return impl_->driver;
}

}  // namespace em
