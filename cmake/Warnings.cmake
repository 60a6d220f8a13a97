# Warnings for the project's own targets: qmv_warnings(target). QMV_WERROR turns them into errors
# (the test suite builds with it, so that neither compiler can let a warning land).
option(QMV_WERROR "Treat warnings in the project's own code as errors" OFF)
function(qmv_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                             -Wold-style-cast -Wcast-align -Woverloaded-virtual)
    if(QMV_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
