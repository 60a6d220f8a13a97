# What `cmake --install` puts where: the two programs with their desktop integration (component
# runtime), and the tone generator as a CMake package, find_package(qmv) giving qmv::tonegen
# (component development). packaging/CPack.cmake turns each component into a Debian package.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(qmv_packaging ${PROJECT_SOURCE_DIR}/packaging)
set(qmv_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/qmv)

install(TARGETS qmv-tone qmv-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
install(FILES ${qmv_packaging}/qmv-tone.1 ${qmv_packaging}/qmv-render.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)

if(TARGET qmv-editor)
    install(TARGETS qmv-editor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
    install(FILES ${qmv_packaging}/qmv-editor.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
            COMPONENT runtime)
    install(FILES ${qmv_packaging}/qmv-editor.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT runtime)
    install(FILES ${qmv_packaging}/qmv-sound.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME qmv-editor.xml
            COMPONENT runtime)
    install(FILES ${qmv_packaging}/icons/qmv-editor.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT runtime)
    foreach(size 16 22 24 32 48 64 128 256)
        install(FILES ${qmv_packaging}/icons/${size}x${size}/qmv-editor.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
                COMPONENT runtime)
    endforeach()
endif()

# Installed beside other libraries, the archives need names of their own. Tonegen.h includes its
# platform headers by bare name, so all of them share one folder.
set_target_properties(tonegen PROPERTIES OUTPUT_NAME qmv-tonegen)
set_target_properties(platform PROPERTIES OUTPUT_NAME qmv-platform)
set_target_properties(tonegen PROPERTIES PUBLIC_HEADER ${PROJECT_SOURCE_DIR}/tonegen/Tonegen.h)
set_target_properties(platform PROPERTIES PUBLIC_HEADER
    "${PROJECT_SOURCE_DIR}/platform/Component.h;${PROJECT_SOURCE_DIR}/platform/Exceptions.h")
install(TARGETS tonegen platform EXPORT qmvTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
        PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/qmv COMPONENT development
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/qmv)
install(EXPORT qmvTargets NAMESPACE qmv:: DESTINATION ${qmv_cmake_dir} COMPONENT development)
configure_package_config_file(${qmv_packaging}/qmvConfig.cmake.in
    ${PROJECT_BINARY_DIR}/qmvConfig.cmake INSTALL_DESTINATION ${qmv_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/qmvConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/qmvConfig.cmake ${PROJECT_BINARY_DIR}/qmvConfigVersion.cmake
        DESTINATION ${qmv_cmake_dir} COMPONENT development)

include(${qmv_packaging}/CPack.cmake)
