# Debian packages made from the install rules: the programs with their desktop integration, and a
# -dev package with the tone generator library for other CMake projects.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qmv-soundfile-editor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QMV_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QMV_MAINTAINER}")
set(CPACK_PACKAGE_VENDOR "Q-MV Soundfile Editor developers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# The programs go without their symbols; the build folder keeps them.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME qmv-soundfile-editor)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "Q-MV Soundfile Editor, an editor for short four-track melodies
The Q-MV Soundfile Editor writes songs of four tracks from an on-screen
keyboard, sounds each note as it is entered, previews a track and saves the
song as a .snd file. qmv-tone writes a synthesised tone as a WAV file or
plays it.")
# dpkg-shlibdeps finds the libraries the programs link against (Qt 6 Widgets, SDL2, libpulse, the C++
# runtime); Qt draws no window without its platform plugins, which the libraries only recommend,
# and the window's captions are sized for the font of QMV_FONT_PACKAGE.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
if(TARGET qmv-editor)
    set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "qt6-qpa-plugins, ${QMV_FONT_PACKAGE}")
endif()

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME qmv-soundfile-editor-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libsdl2-dev, libpulse-dev, pkg-config")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "tone generator library of the Q-MV Soundfile Editor
The tone generator TToneGen as a static library with its headers and a CMake
package: find_package(qmv) and link qmv::tonegen.")

include(CPack)
