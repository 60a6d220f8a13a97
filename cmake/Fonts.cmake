# The font the editor's window asks for comes from one Debian package: the Debian package of the
# editor depends on it, packages.txt installs it, and the GUI tests see only its folder besides
# DejaVu (tests/fonts.conf.in).
set(QMV_FONT_PACKAGE fonts-liberation2 CACHE STRING "Debian package of the window's font")
set(QMV_FONT_DIR /usr/share/fonts/truetype/liberation2 CACHE PATH
    "Folder of the window's font, the one the GUI tests see besides DejaVu")
