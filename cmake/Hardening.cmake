# The hardening a Debian package is expected to carry, for every build: stack protector, bounds
# checks of the C library's string and memory functions, position-independent executables and
# relocations that are read-only after start-up (-z relro -z now). _FORTIFY_SOURCE needs an
# optimising build; an unoptimised one would only warn about it in every file.
include(CheckPIESupported)
check_pie_supported(LANGUAGES C CXX)
add_compile_options(-fstack-protector-strong
                    "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
add_link_options(-Wl,-z,relro -Wl,-z,now)
