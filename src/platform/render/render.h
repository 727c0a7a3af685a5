#pragma once
// Rendering, backend-neutral: what the game fills each frame and the interface that draws it.
// Nothing here sees a GPU API; the OpenGL backend lives in platform/window/.
//
// Value types ........ render_types.h   MeshId, ImageId, PixelRect, text alignment
// Meshes ............. mesh_data.h      MeshData, BlendShape, Primitive, MakePrimitive,
//                                       MakeRibbon, ValidateMesh
// The draw list ...... render_frame.h   RenderFrame (camera, sun, fog, meshes, sprites,
//                                       particles, lines, labels, UI), WorldToScreen
// Text ............... font.h           Font (two faces and icons, metrics, layout, one baked
//                                       atlas), FontFiles, IconCodepoint, GlyphQuad
// Pictures ........... image_library.h  ImageLibrary: content/images/*.png by name, DecodePng
// Quad geometry ...... quad_batcher.h   QuadBatcher: flat items to batched triangles
// Backends ........... render_backend.h RenderBackend, RenderStats
//                      null_render_backend.h NullRenderBackend for headless runs

#include "platform/render/font.h"
#include "platform/render/image_library.h"
#include "platform/render/mesh_data.h"
#include "platform/render/null_render_backend.h"
#include "platform/render/quad_batcher.h"
#include "platform/render/render_backend.h"
#include "platform/render/render_frame.h"
#include "platform/render/render_types.h"
