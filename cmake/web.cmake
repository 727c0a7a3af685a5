# The web build (emcmake / the Emscripten toolchain): the same targets the desktop build finds
# on the system, made from what scripts/web prepares under build/web-deps:
#   prefix/          SDL2 built for the web from Debian's source package
#   bullet-src/, bullet-build/   Bullet, the same way (collision, dynamics, linear maths)
#   include/         links to the header-only Debian -dev headers (glm, nlohmann, fmt, spdlog,
#                    CLI11, stb), so the compiler sees them and nothing else of /usr/include
set(EM_WEB_DEPS "${PROJECT_SOURCE_DIR}/build/web-deps" CACHE PATH "Libraries built for the web")

foreach(needed prefix/lib/libSDL2.a bullet-build/src/LinearMath/libLinearMath.a include/glm)
  if(NOT EXISTS "${EM_WEB_DEPS}/${needed}")
    message(FATAL_ERROR "${EM_WEB_DEPS}/${needed} is missing: scripts/web builds it")
  endif()
endforeach()

add_library(SDL2::SDL2 INTERFACE IMPORTED)
target_include_directories(SDL2::SDL2 SYSTEM INTERFACE "${EM_WEB_DEPS}/prefix/include/SDL2")
target_link_libraries(SDL2::SDL2 INTERFACE "${EM_WEB_DEPS}/prefix/lib/libSDL2.a")

set(bullet "${EM_WEB_DEPS}/bullet-build/src")
add_library(PkgConfig::BULLET INTERFACE IMPORTED)
target_include_directories(PkgConfig::BULLET SYSTEM INTERFACE "${EM_WEB_DEPS}/bullet-src/src")
target_link_libraries(PkgConfig::BULLET INTERFACE "${bullet}/BulletDynamics/libBulletDynamics.a"
                      "${bullet}/BulletCollision/libBulletCollision.a" "${bullet}/LinearMath/libLinearMath.a")

add_library(em_web_headers INTERFACE)
target_include_directories(em_web_headers SYSTEM INTERFACE "${EM_WEB_DEPS}/include")
# fmt and spdlog without their compiled libraries.
target_compile_definitions(em_web_headers INTERFACE FMT_HEADER_ONLY SPDLOG_HEADER_ONLY SPDLOG_FMT_EXTERNAL)
foreach(target glm::glm nlohmann_json::nlohmann_json fmt::fmt spdlog::spdlog CLI11::CLI11)
  add_library(${target} INTERFACE IMPORTED)
  target_link_libraries(${target} INTERFACE em_web_headers)
endforeach()
# stb: its implementations are compiled into one file of ours (platform/web/stb_impl.cpp).
add_library(PkgConfig::STB INTERFACE IMPORTED)
target_include_directories(PkgConfig::STB SYSTEM INTERFACE "${EM_WEB_DEPS}/include/stb")
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)  # WebGL 2 needs no loader

# Exceptions are JavaScript-based (wasm exceptions need a newer compiler); coroutines need tail
# calls. -O2 here is the size and speed of the page, not a debugging build.
add_compile_options(-fexceptions -mtail-call
                    # The web compiler keeps coroutines under std::experimental (coroutine.h).
                    -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions -mtail-call)
