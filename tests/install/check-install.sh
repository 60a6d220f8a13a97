#!/usr/bin/env bash
# check-install.sh BUILD_DIR CONSUMER_DIR CMAKE CXX CONSUMER_FLAGS HAVE_EDITOR
# Installs BUILD_DIR into a fresh prefix and checks the installed tree. Every failed check is
# reported; the exit status is 1 when any failed.
set -uo pipefail
build=$1 consumer=$2 cmake=$3 cxx=$4 flags=$5 have_editor=$6

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failures=0

fail() {
    printf 'FAIL: %s\n' "$*"
    failures=$((failures + 1))
}
pass() { printf 'ok: %s\n' "$*"; }
skip() { printf 'SKIPPED: %s\n' "$*"; }

# A WAV image of the default tone: 44-byte header, 9600 16-bit samples, 32-byte tail.
check_default_tone() { # check_default_tone FILE WHAT
    local size
    size=$(stat -c %s "$1" 2>/dev/null || echo 0)
    if [ "$size" -eq 19276 ] && [ "$(head -c 4 "$1")" = RIFF ]; then
        pass "$2 wrote 19276 bytes starting with RIFF"
    else
        fail "$2 wrote $size bytes, starting '$(head -c 4 "$1" 2>/dev/null)'"
    fi
}

if ! "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    fail "cmake --install"
    exit 1
fi

cmake_dir=$(find "$prefix" -path '*/cmake/qmv' -type d | head -n 1)
expected=(
    bin/qmv-tone
    share/man/man1/qmv-tone.1.gz
    share/doc/qmv-soundfile-editor/copyright
    share/doc/qmv-soundfile-editor/changelog.Debian.gz
    bin/qmv-render
    share/man/man1/qmv-render.1.gz
    include/qmv/Tonegen.h
    include/qmv/Component.h
    include/qmv/Exceptions.h
)
if [ "$have_editor" = 1 ]; then
    expected+=(
        bin/qmv-editor
        share/man/man1/qmv-editor.1.gz
        share/applications/qmv-editor.desktop
        share/mime/packages/qmv-editor.xml
        share/icons/hicolor/scalable/apps/qmv-editor.svg
    )
    for sz in 16 22 24 32 48 64 128 256; do
        expected+=("share/icons/hicolor/${sz}x${sz}/apps/qmv-editor.png")
    done
fi
for f in "${expected[@]}"; do
    [ -s "$prefix/$f" ] || fail "missing $f"
done
for f in qmvConfig.cmake qmvConfigVersion.cmake qmvTargets.cmake; do
    [ -s "${cmake_dir:-/nonexistent}/$f" ] || fail "missing lib/cmake/qmv/$f"
done

tone=$prefix/bin/qmv-tone
if "$tone" --help >"$work/help.txt" 2>&1 && grep -q '^Usage: qmv-tone' "$work/help.txt"; then
    pass "qmv-tone --help"
else
    fail "qmv-tone --help: $(cat "$work/help.txt")"
fi
"$tone" -o "$work/tone.wav" || fail "qmv-tone -o exited $?"
check_default_tone "$work/tone.wav" "qmv-tone -o"

# qmv-render goes from the song to the file through the synthesis alone: no sound library at all.
needed=$(readelf -d "$prefix/bin/qmv-render" 2>&1 | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
if [ -z "$needed" ]; then
    fail "readelf -d could not read qmv-render"
elif grep -qi sdl <<<"$needed"; then
    fail "qmv-render needs $needed"
else
    pass "qmv-render needs no sound library ($needed)"
fi

# The manual page and --help must name the same options.
options() {
    grep -oE -- '(^|[^[:alnum:]-])--?[a-z][a-z-]*' | grep -oE -- '--?[a-z][a-z-]*' | sort -u
}
for program in qmv-tone qmv-render; do
    "$prefix/bin/$program" --help | options >"$work/help-options"
    zcat "$prefix/share/man/man1/$program.1.gz" | sed 's/\\-/-/g' | options >"$work/page-options"
    if cmp -s "$work/help-options" "$work/page-options"; then
        pass "$program's manual page names the $(wc -l <"$work/help-options") options of --help"
    else
        fail "options of $program --help (<) and its manual page (>) differ:" \
            "$(diff "$work/help-options" "$work/page-options" | grep '^[<>]' | tr '\n' ' ')"
    fi
done
if command -v groff >/dev/null; then
    for p in "$prefix"/share/man/man1/*.1.gz; do
        out=$(zcat "$p" | groff -man -Tutf8 -ww -z 2>&1)
        [ -z "$out" ] || fail "groff warns on $p: $out"
    done
else
    skip "groff is not installed; manual pages not rendered"
fi

if [ "$have_editor" = 1 ]; then
    # A healthy editor is still running when the time is up (timeout's status 124).
    timeout -k 10 3 "$prefix/bin/qmv-editor" >"$work/editor.log" 2>&1
    rc=$?
    if [ $rc -eq 124 ]; then
        pass "qmv-editor was running after 3 s"
    else
        fail "qmv-editor exited $rc: $(cat "$work/editor.log")"
    fi

    # The size a PNG declares in its header must be the size its folder is named after.
    for png in "$prefix"/share/icons/hicolor/*/apps/qmv-editor.png; do
        sz=$(basename "$(dirname "$(dirname "$png")")")
        w=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
        [ "$w" = "$sz" ] || fail "$png is $w"
    done

    entry=$prefix/share/applications/qmv-editor.desktop
    if out=$(desktop-file-validate "$entry" 2>&1) && [ -z "$out" ]; then
        pass "desktop-file-validate"
    else
        fail "desktop-file-validate: $out"
    fi
    grep -qx 'Name=Q-MV Soundfile Editor' "$entry" || fail "desktop entry has no Name"
    exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
    [ -x "$prefix/bin/$exec_name" ] || fail "desktop entry runs '$exec_name', not installed"
    icon=$(sed -n 's/^Icon=//p' "$entry")
    [ -s "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no icon named '$icon'"

    if command -v update-mime-database >/dev/null; then
        mkdir -p "$work/mime/packages"
        cp "$prefix/share/mime/packages/qmv-editor.xml" "$work/mime/packages/"
        update-mime-database "$work/mime" >"$work/mime.log" 2>&1 ||
            fail "update-mime-database exited $?"
        if grep -qx 'application/x-qmv-sound:\*.snd' "$work/mime/globs"; then
            pass "shared-mime-info takes application/x-qmv-sound for *.snd"
        else
            fail "update-mime-database: $(cat "$work/mime.log")"
        fi
    else
        skip "update-mime-database is not installed; MIME type not checked"
    fi
else
    skip "the editor is not part of this build"
fi

consumer_build=$work/consumer
if "$cmake" -S "$consumer" -B "$consumer_build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" \
    >"$work/consumer.log" 2>&1 &&
    "$cmake" --build "$consumer_build" >>"$work/consumer.log" 2>&1; then
    found=$(sed -n 's/^qmv_DIR:PATH=//p' "$consumer_build/CMakeCache.txt")
    [ "$found" -ef "$cmake_dir" ] || fail "find_package(qmv) found '$found', not the installed one"
    if "$consumer_build/export-tone" "$work/consumer.wav"; then
        check_default_tone "$work/consumer.wav" "a program linked with qmv::tonegen"
        cmp -s "$work/tone.wav" "$work/consumer.wav" || fail "its tone differs from qmv-tone's"
    else
        fail "export-tone exited $?"
    fi
else
    cat "$work/consumer.log"
    fail "the consumer project did not build against the installed package"
fi

if [ $failures -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "the installed tree is complete"
