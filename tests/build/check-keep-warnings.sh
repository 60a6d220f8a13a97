#!/usr/bin/env bash
# check-keep-warnings.sh KEEP_WARNINGS COMPILER: compiles small sources through keep-warnings with
# the real compiler and checks, case by case, the status it returns, what it shows and the
# warnings it keeps beside the object.
set -u
launcher=$1
compiler=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# name | source | compiler flags | compile succeeds | warnings kept (a text they hold, or -)
cases=(
    "clean|int main() { return 0; }|-Wall|yes|-"
    "unused variable|int main() { int unused = 0; return 0; }|-Wall|yes|-Wunused-variable"
    "clean again after a warning|int main() { return 0; }|-Wall|yes|-"
    "an error|int main() { return missing; }|-Wall|no|-"
    "a warning taken as an error|int main() { int unused = 0; return 0; }|-Wall -Werror|no|-"
)
object="$work/sub dir/object.o"
mkdir -p "$work/sub dir"
for entry in "${cases[@]}"; do
    IFS='|' read -r name source flags succeeds kept <<<"$entry"
    printf '%s\n' "$source" >"$work/source.cpp"
    # shellcheck disable=SC2086 # the flags are words
    "$launcher" "$compiler" $flags -o "$object" -c "$work/source.cpp" 2>"$work/shown"
    status=$?
    # shellcheck disable=SC2086
    "$compiler" $flags -o "$work/direct.o" -c "$work/source.cpp" 2>"$work/direct"
    direct=$?
    [ "$status" -eq "$direct" ] || fail "$name: status $status, the compiler's own $direct"
    if [ "$succeeds" = yes ]; then
        [ "$status" -eq 0 ] || fail "$name: status $status"
    else
        [ "$status" -ne 0 ] || fail "$name: the compile passed"
    fi
    cmp -s "$work/shown" "$work/direct" || fail "$name: shows other output than the compiler"
    if [ "$kept" = - ]; then
        [ ! -e "$object.warnings" ] || fail "$name: kept $(cat "$object.warnings")"
    else
        grep -q -- "$kept" "$object.warnings" 2>/dev/null || fail "$name: no $kept kept"
    fi
    [ ! -e "$object.said" ] || fail "$name: left $object.said behind"
done
[ "$failures" -eq 0 ] && echo "keep-warnings: every case passed"
[ "$failures" -eq 0 ]
