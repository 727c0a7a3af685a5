#include "platform/window/gl_surface.h"

// Kept apart from the other window sources: Xlib, which glx.h pulls in, defines macros such as
// None and Bool.
#ifndef __EMSCRIPTEN__
#include <epoxy/egl.h>
#include <epoxy/glx.h>
#endif

namespace em {

glm::ivec2 CurrentGlSurfaceSize() {
#ifdef __EMSCRIPTEN__
    return {0, 0};  // the canvas has no other size than the one SDL reports
#else
    // EGL first: offscreen, Wayland and KMS contexts; on X11 it finds no context.
    if (eglGetCurrentContext() != EGL_NO_CONTEXT) {
        EGLint w = 0, h = 0;
        EGLDisplay display = eglGetCurrentDisplay();
        EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
        if (surface != EGL_NO_SURFACE && eglQuerySurface(display, surface, EGL_WIDTH, &w) &&
            eglQuerySurface(display, surface, EGL_HEIGHT, &h)) {
            return {w, h};
        }
        return {0, 0};
    }
    if (glXGetCurrentContext() != nullptr) {
        unsigned int w = 0, h = 0;
        Display* display = glXGetCurrentDisplay();
        const GLXDrawable drawable = glXGetCurrentDrawable();
        if (display && drawable) {
            glXQueryDrawable(display, drawable, GLX_WIDTH, &w);
            glXQueryDrawable(display, drawable, GLX_HEIGHT, &h);
            return {static_cast<int>(w), static_cast<int>(h)};
        }
    }
    return {0, 0};
#endif
}

}  // namespace em
