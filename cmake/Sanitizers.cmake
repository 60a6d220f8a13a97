# One switch for the whole tree: every target, third-party headers included, is built with the
# sanitizers, and any report ends the process with a failure.
if(QMV_SANITIZE)
    set(qmv_san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_compile_options(${qmv_san})
    add_link_options(${qmv_san})
endif()
