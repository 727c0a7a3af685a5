# What a clean build costs (CI builds a clean clone, on as few as two cores).
#
# Precompiled headers for the desktop build: a file's parse time goes mostly into the same
# standard and third-party headers (nlohmann/json above all, reached through the content codec),
# so each target parses them once, into a precompiled header, instead of once per file.
#
# EM_PCH is on by default for a build without a compiler launcher, as CI builds a clean clone.
# Through ccache it is off by default: ccache does not cache a compile that uses a precompiled
# header (unless its sloppiness allows it), and a cache hit is quicker than either.
#
# The web build precompiles a list of its own (cmake/web_page.cmake).
#
# A precompiled header hides a missing standard or third-party include from the file that
# forgot it; the asan preset keeps EM_PCH off, so scripts/test asan still catches one.
if(EMSCRIPTEN OR CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(em_pch_default OFF)
else()
  set(em_pch_default ON)
endif()
option(EM_PCH "Precompile the common standard and third-party headers" ${em_pch_default})

# Only headers from outside the tree: a game or engine header in here would rebuild every file
# whenever it changes, and would hide a missing include of our own.
set(EM_PRECOMPILED
    <algorithm> <array> <chrono> <cmath> <cstdint> <filesystem> <fstream> <functional> <map>
    <memory> <optional> <set> <sstream> <string> <string_view> <unordered_map> <utility> <vector>
    <fmt/format.h> <spdlog/spdlog.h> <nlohmann/json.hpp>
    <glm/glm.hpp> <glm/gtc/quaternion.hpp> <glm/gtc/matrix_transform.hpp>)

# Gives `target` its own precompiled header of EM_PRECOMPILED and `extra` (when EM_PCH is on).
function(em_precompile target)
  if(EM_PCH)
    target_precompile_headers(${target} PRIVATE ${EM_PRECOMPILED} ${ARGN})
  endif()
endfunction()

# Lets `target` (a program of one or two files) use the precompiled header of `from`, built
# with the same flags, instead of making one of its own that would cost more than it saves.
# `from` may define no macro of its own that `target` lacks (the compiler then ignores it, with
# a warning): em_game, whose definitions are all public, serves every program.
function(em_precompile_like target from)
  if(EM_PCH)
    target_precompile_headers(${target} REUSE_FROM ${from})
  endif()
endfunction()

# The test program's own files in the optimised build: once the headers are precompiled, most of
# a test file's time goes into optimising and describing (debug information) the code it
# instantiates, which no one steps through in an optimised build. -O1 with line tables only
# (backtraces and failure locations still name file and line) costs about 40% less; the
# game's libraries keep -O2 -g, and the debug and asan presets keep full debug information.
function(em_light_test_code target)
  target_compile_options(${target} PRIVATE "$<$<CONFIG:RelWithDebInfo>:-O1;-g1>")
endfunction()
