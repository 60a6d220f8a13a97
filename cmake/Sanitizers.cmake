# One switch for the whole tree: every target, third-party headers included, is built with the
# sanitizers, and any report ends the process with a failure.
if(QMV_SANITIZE)
    set(qmv_san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_compile_options(${qmv_san})
    add_link_options(${qmv_san})
endif()
# Fuzzing instruments every library for coverage and the sanitizers before any is defined; only
# the fuzz targets themselves link libFuzzer's driver (-fsanitize=fuzzer, in fuzz/).
if(QMV_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
