#pragma once
// The OpenGL entry points the backend draws with: desktop OpenGL 3.3 core through libepoxy, or
// in a browser WebGL 2 (OpenGL ES 3.0). The few desktop calls ES lacks get their ES spelling.

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>

namespace em {
/// The shading-language line every shader starts with, and the precisions ES asks for.
inline constexpr const char* kGlslPrefix =
    "#version 300 es\n"
    "precision highp float;\n"
    "precision highp int;\n"
    "precision highp sampler2D;\n"
    "precision highp sampler2DShadow;\n";
/// The 3D pass's colour: WebGL resolves multisampling only into the page's own format, which
/// is RGB (the canvas is opaque).
inline constexpr unsigned kGlSceneColorFormat = GL_RGB8;
/// Texture swizzles are not in WebGL 2: one-channel coverage is uploaded as white RGBA instead.
inline constexpr bool kGlHasSwizzle = false;
}  // namespace em

// Named so that the desktop branch of the font upload compiles; WebGL never sees it.
#define GL_TEXTURE_SWIZZLE_RGBA 0x8E46

// ES has only the many-buffer form.
inline void glDrawBuffer(GLenum buffer) {
    glDrawBuffers(1, &buffer);
}
#else
#include <epoxy/gl.h>

namespace em {
inline constexpr const char* kGlslPrefix = "#version 330 core\n";
inline constexpr unsigned kGlSceneColorFormat = GL_RGBA8;
inline constexpr bool kGlHasSwizzle = true;
}  // namespace em
#endif
