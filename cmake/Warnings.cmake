# Warnings for the project's own targets: qmv_warnings(target). QMV_WERROR turns them into errors.
# Every compile of those targets also keeps its warnings beside its object (cmake/keep-warnings),
# so that the test suite refuses a warning in a tree built for use without building it with other
# flags, and so without rebuilding it.
option(QMV_WERROR "Treat warnings in the project's own code as errors" OFF)
set(QMV_KEEP_WARNINGS ${CMAKE_CURRENT_LIST_DIR}/keep-warnings)
function(qmv_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                             -Wold-style-cast -Wcast-align -Woverloaded-virtual)
    if(QMV_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    # Before a launcher of the user's own (ccache ...), which then runs the compiler.
    foreach(lang C CXX)
        set(launcher ${QMV_KEEP_WARNINGS} ${CMAKE_${lang}_COMPILER_LAUNCHER})
        set_target_properties(${target} PROPERTIES ${lang}_COMPILER_LAUNCHER "${launcher}")
    endforeach()
endfunction()
