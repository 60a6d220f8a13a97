# The editor's translations: every translations/qmv-editor_LANG.ts is built with lrelease into
# share/qmv-editor/translations/ of the build tree (where the editor in bin/ finds it) and
# installed to the same place under the prefix. The build fails while a text of the program has
# no finished translation in one of them (check_translations.py); the target update_translations
# takes the program's new texts into the .ts files, unfinished, for a translator.
find_program(QMV_LUPDATE lupdate HINTS /usr/lib/qt6/bin REQUIRED)
find_program(QMV_LRELEASE lrelease HINTS /usr/lib/qt6/bin REQUIRED)
find_program(QMV_PYTHON3 python3 HINTS /usr/bin NO_DEFAULT_PATH)
if(NOT QMV_PYTHON3)
    find_program(QMV_PYTHON3 python3 REQUIRED)
endif()

set(qmv_translation_dir ${PROJECT_SOURCE_DIR}/translations)
set(QMV_TRANSLATIONS_BUILD_DIR ${PROJECT_BINARY_DIR}/share/qmv-editor/translations)
file(GLOB qmv_ts_files CONFIGURE_DEPENDS ${qmv_translation_dir}/qmv-editor_*.ts)
# The folders whose texts are translated, each with its sub-folders (lupdate reads a folder
# whole); the sources in them are what the check depends on.
set(qmv_translated_dirs ${PROJECT_SOURCE_DIR}/editor ${PROJECT_SOURCE_DIR}/app)
file(GLOB_RECURSE qmv_translated_sources CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/editor/*.cpp ${PROJECT_SOURCE_DIR}/editor/*.h
     ${PROJECT_SOURCE_DIR}/app/*.cpp ${PROJECT_SOURCE_DIR}/app/*.h)
set(qmv_translation_script ${QMV_PYTHON3} ${qmv_translation_dir}/check_translations.py)
set(qmv_translation_args --lupdate ${QMV_LUPDATE} --ts ${qmv_ts_files}
    --sources ${qmv_translated_dirs})

set(qmv_qm_files "")
foreach(ts ${qmv_ts_files})
    get_filename_component(name ${ts} NAME_WE)
    set(qm ${QMV_TRANSLATIONS_BUILD_DIR}/${name}.qm)
    add_custom_command(OUTPUT ${qm}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${QMV_TRANSLATIONS_BUILD_DIR}
        COMMAND ${QMV_LRELEASE} -silent ${ts} -qm ${qm}
        DEPENDS ${ts} VERBATIM)
    list(APPEND qmv_qm_files ${qm})
endforeach()
set(qmv_translation_stamp ${PROJECT_BINARY_DIR}/translations-checked.stamp)
add_custom_command(OUTPUT ${qmv_translation_stamp}
    COMMAND ${qmv_translation_script} check ${qmv_translation_args}
    COMMAND ${CMAKE_COMMAND} -E touch ${qmv_translation_stamp}
    DEPENDS ${qmv_ts_files} ${qmv_translated_sources} ${qmv_translation_dir}/check_translations.py
    COMMENT "Checking that every text of the editor is translated"
    VERBATIM)
add_custom_target(translations ALL DEPENDS ${qmv_qm_files} ${qmv_translation_stamp})
add_custom_target(update_translations COMMAND ${qmv_translation_script} update ${qmv_translation_args}
    COMMENT "Taking the editor's texts into translations/*.ts" VERBATIM)
install(FILES ${qmv_qm_files} DESTINATION ${CMAKE_INSTALL_DATADIR}/qmv-editor/translations
        COMPONENT runtime)
