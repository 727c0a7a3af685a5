# The Debian package: `cpack -G DEB` in a build folder (or `cmake --build --preset release
# --target package`) makes epoch-miner_<version>_<arch>.deb from the "game" install component:
# the stripped program under /usr/bin, its content, the menu entry and the icon. The libraries
# it links are found by dpkg-shlibdeps; what it opens at run time without linking is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME epoch-miner)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D runner for touch screens: steer, grow through the ages, mine for gems")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Your character runs along a track on its own; you steer by dragging. Value gates add or\ntake away years, and the years pick the tool you carry, from a stone to ever better\nmachines. Mining gates stop the run while the tool mines for gems; each level ends in a\nshaft you mine down. Money buys upgrades between levels, and progress is saved.")
set(CPACK_PACKAGE_CONTACT "Epoch Miner developers <epoch-miner@users.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL OFF)
set(CPACK_COMPONENTS_ALL game)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opened at run time, not linked: the fonts by path (src/platform/render/font.h), OpenGL through
# libepoxy (libGL.so.1) with Mesa's drivers behind it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-dejavu-core, fonts-league-spartan, fonts-fork-awesome, libgl1, libgl1-mesa-dri")
include(CPack)
