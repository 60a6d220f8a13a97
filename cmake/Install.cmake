# What `cmake --install` puts where: the programs with their manual pages and desktop integration
# (component runtime), and the tone generator as a CMake package, find_package(qmv) giving
# qmv::tonegen (component development). packaging/CPack.cmake turns each component into a Debian package.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(qmv_packaging ${PROJECT_SOURCE_DIR}/packaging)
set(qmv_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/qmv)

# The release's date, which the manual pages and the Debian changelog carry: the day of the
# build, or of SOURCE_DATE_EPOCH where a reproducible build sets it. The changelog says midnight
# of that day, so that configuring again the same day rewrites nothing and rebuilds nothing.
string(TIMESTAMP qmv_release_day "%Y-%m-%d" UTC)
string(TIMESTAMP QMV_CHANGELOG_DATE "%a, %d %b %Y 00:00:00 +0000" UTC)
set(QMV_MAINTAINER "Q-MV Soundfile Editor developers <qmv-editor@example.org>" CACHE STRING
    "Maintainer of the Debian packages, as name <address>")
set(QMV_DEBIAN_VERSION ${PROJECT_VERSION}-1)

# Every packaging/NAME.1 is the manual page of program NAME, installed compressed (gzip -n, so
# that the archive holds no time stamp) with the release's date, where the program is built.
set(qmv_doc_dir ${PROJECT_BINARY_DIR}/doc)
file(GLOB qmv_man_pages CONFIGURE_DEPENDS ${qmv_packaging}/*.1)
set(qmv_compressed_docs "")
foreach(page ${qmv_man_pages})
    get_filename_component(program ${page} NAME_WE)
    if(NOT TARGET ${program})
        continue()
    endif()
    file(READ ${page} text)
    string(REGEX REPLACE "^(\\.TH [^ ]+ [0-9]+ )\"[^\"]*\"" "\\1\"${qmv_release_day}\"" text
                         "${text}")
    file(WRITE ${qmv_doc_dir}/${program}.1.in "${text}")
    configure_file(${qmv_doc_dir}/${program}.1.in ${qmv_doc_dir}/${program}.1 COPYONLY)
    list(APPEND qmv_compressed_docs ${qmv_doc_dir}/${program}.1)
    install(FILES ${qmv_doc_dir}/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
            COMPONENT runtime)
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
endforeach()

# Each package's own copyright file and changelog.
configure_file(${qmv_packaging}/changelog.in ${qmv_doc_dir}/changelog.Debian @ONLY)
list(APPEND qmv_compressed_docs ${qmv_doc_dir}/changelog.Debian)
foreach(component runtime development)
    set(package qmv-soundfile-editor)
    if(component STREQUAL development)
        set(package qmv-soundfile-editor-dev)
    endif()
    install(FILES ${qmv_packaging}/copyright ${qmv_doc_dir}/changelog.Debian.gz
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
    install(FILES ${qmv_packaging}/lintian/${package}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides COMPONENT ${component})
endforeach()
set(qmv_compressed "")
foreach(doc ${qmv_compressed_docs})
    add_custom_command(OUTPUT ${doc}.gz COMMAND gzip -9nkf ${doc} DEPENDS ${doc} VERBATIM)
    list(APPEND qmv_compressed ${doc}.gz)
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${qmv_compressed})

if(TARGET qmv-editor)
    install(FILES ${qmv_packaging}/qmv-editor.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT runtime)
    install(FILES ${qmv_packaging}/qmv-song.xml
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
set_target_properties(tonegen_samples PROPERTIES OUTPUT_NAME qmv-tonegen-samples)
set_target_properties(platform PROPERTIES OUTPUT_NAME qmv-platform)
set_target_properties(platform_sound PROPERTIES OUTPUT_NAME qmv-platform-sound)
set_target_properties(tonegen PROPERTIES PUBLIC_HEADER
    "${PROJECT_SOURCE_DIR}/tonegen/Tonegen.h;${PROJECT_SOURCE_DIR}/tonegen/core/ToneTypes.h")
set_target_properties(platform PROPERTIES PUBLIC_HEADER
    "${PROJECT_SOURCE_DIR}/platform/Component.h;${PROJECT_SOURCE_DIR}/platform/Exceptions.h")
install(TARGETS tonegen tonegen_samples platform platform_sound EXPORT qmvTargets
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

# A stripped install (cpack, or cmake --install --strip) also drops the compiler's notes from the
# programs and the debugging sections from the static libraries, as Debian's own tools do.
install(CODE [[
    if(CMAKE_INSTALL_DO_STRIP)
        foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
            if(file MATCHES "/bin/[^/]+$")
                execute_process(COMMAND strip --remove-section=.comment --remove-section=.note
                                        "$ENV{DESTDIR}${file}")
            elseif(file MATCHES "\\.a$")
                execute_process(COMMAND strip --strip-debug --remove-section=.comment
                                        --remove-section=.note "$ENV{DESTDIR}${file}")
            endif()
        endforeach()
    endif()
]] ALL_COMPONENTS)
