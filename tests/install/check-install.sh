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
        # The translations, found beside bin/ as the build tree has them.
        share/qmv-editor/translations/qmv-editor_de.qm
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

# qmv-render goes from the song to the file through the synthesis alone: no sound output (its
# audio files come from libsndfile).
needed=$(readelf -d "$prefix/bin/qmv-render" 2>&1 | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
if [ -z "$needed" ]; then
    fail "readelf -d could not read qmv-render"
elif grep -qi sdl <<<"$needed"; then
    fail "qmv-render needs $needed"
else
    pass "qmv-render needs no sound output ($needed)"
fi

# The manual page and --help must name the same options.
options() {
    grep -oE -- '(^|[^[:alnum:]-])--?[a-z][a-z-]*' | grep -oE -- '--?[a-z][a-z-]*' | sort -u
}
programs=(qmv-tone qmv-render)
[ "$have_editor" = 1 ] && programs+=(qmv-editor)
for program in "${programs[@]}"; do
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
    # With a state and settings folder of its own, so that no copy of the user's is offered.
    XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="$work/config" \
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

    grep -qx 'MimeType=application/x-qmv-song;' "$entry" || fail "desktop entry declares no song type"
    grep -q '^Exec=[^ ]* %f$' "$entry" || fail "desktop entry does not pass the file (%f)"

    # The database built from the installed tree, beside the system's own: a song (plain, after
    # a UTF-8 byte order mark and a comment, in UTF-16) is ours, a Sun audio file of the same
    # extension stays audio/basic.
    if command -v update-mime-database >/dev/null && command -v gio >/dev/null; then
        update-mime-database "$prefix/share/mime" >"$work/mime.log" 2>&1 ||
            fail "update-mime-database exited $?: $(cat "$work/mime.log")"
        mkdir -p "$work/types"
        printf '[Patterns]\r\npattern_0="512,1,5,255"\r\n' >"$work/types/plain.snd"
        printf '\357\273\277; by hand\r\n[Patterns]\r\npattern_0="512,1,255"\r\n' \
            >"$work/types/bom.snd"
        printf '\377\376[\0P\0a\0t\0t\0e\0r\0n\0s\0]\0\r\0\n\0' >"$work/types/utf16.snd"
        # A Sun audio header (magic, offset 24, unknown size, 8-bit mu-law, 8000 Hz, mono), then
        # samples.
        printf '.snd\0\0\0\030\377\377\377\377\0\0\0\001\0\0\037\100\0\0\0\001' \
            >"$work/types/sun.snd"
        head -c 800 /dev/urandom >>"$work/types/sun.snd"
        for f in plain:application/x-qmv-song bom:application/x-qmv-song \
            utf16:application/x-qmv-song sun:audio/basic; do
            name=${f%%:*} want=${f#*:}
            got=$(XDG_DATA_HOME="$work/no-user-data" XDG_DATA_DIRS="$prefix/share:/usr/share" \
                gio info -a standard::content-type "$work/types/$name.snd" 2>&1 |
                sed -n 's/^ *standard::content-type: //p')
            if [ "$got" = "$want" ]; then
                pass "$name.snd is $want"
            else
                fail "$name.snd is '$got', not $want"
            fi
        done
    else
        skip "update-mime-database or gio is not installed; MIME type not checked"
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
