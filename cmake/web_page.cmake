# The browser program: epoch-miner.js and .wasm, with the content and the fonts in a data package
# the page preloads (epoch-miner.data). The page itself is web/index.html (scripts/web copies it).
set(EM_WEB_FONTS /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
                 /usr/share/fonts/opentype/league-spartan/LeagueSpartan-Bold.otf
                 /usr/share/fonts/truetype/fork-awesome/forkawesome-webfont.ttf)
set(EM_WEB_PACKAGE --preload-file "${PROJECT_SOURCE_DIR}/content@/content"
                   --exclude-file "${PROJECT_SOURCE_DIR}/content/input")
foreach(font ${EM_WEB_FONTS})
  # The fonts keep their desktop paths, where the game looks for them.
  list(APPEND EM_WEB_PACKAGE --preload-file "${font}@${font}")
endforeach()
string(REPLACE ";" " " EM_WEB_PACKAGE_FLAGS "${EM_WEB_PACKAGE}")
set_target_properties(epoch-miner PROPERTIES SUFFIX ".js")
target_link_options(epoch-miner PRIVATE
  -sENVIRONMENT=web
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sEXIT_RUNTIME=0
  -sFORCE_FILESYSTEM=1
  -lidbfs.js
  # SDL's audio calls back into the program through dynCall, which this runtime leaves out
  # unless asked for (listed in a file: a '$' would not survive the shell).
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/web/runtime_functions.json"
  "SHELL:${EM_WEB_PACKAGE_FLAGS}")
# A content or font change rebuilds the package.
file(GLOB_RECURSE EM_WEB_CONTENT CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/*)
set_property(TARGET epoch-miner APPEND PROPERTY LINK_DEPENDS ${EM_WEB_CONTENT} ${EM_WEB_FONTS})
