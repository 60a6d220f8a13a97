#!/usr/bin/python3
"""The translations against the program's texts.

check: runs lupdate over the sources into a copy of each .ts file and fails, naming them, when
a text of the program has no finished translation there (new or unfinished) or a translation
has lost its text (vanished), or when lupdate finds a tr() whose context the program does not
use at run time (a class without Q_DECLARE_TR_FUNCTIONS).

update: runs lupdate into the .ts files themselves, so that new texts appear there, unfinished,
for a translator, and texts that are gone leave.
"""

import argparse
import pathlib
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

# lupdate's warnings that mean a text would be shown untranslated.
FATAL_WARNINGS = ("lacks Q_OBJECT macro", "cannot be called without context")


def run_lupdate(lupdate, sources, ts):
    result = subprocess.run([lupdate, "-locations", "none", *sources, "-ts", str(ts)],
                            capture_output=True, text=True, check=False)
    output = result.stdout + result.stderr
    if result.returncode != 0:
        sys.exit(f"lupdate failed on {ts}:\n{output}")
    return [line for line in output.splitlines() if any(w in line for w in FATAL_WARNINGS)]


def problems(ts):
    found = []
    for context in ET.parse(ts).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            translation = message.find("translation")
            kind = translation.get("type") if translation is not None else "unfinished"
            text = translation.text if translation is not None else None
            numerus = translation is not None and translation.findall("numerusform")
            if kind is None and not text and not numerus:
                kind = "empty"
            if kind is not None:
                found.append(f"  {kind}: [{name}] {message.findtext('source')!r}")
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["check", "update"])
    parser.add_argument("--lupdate", required=True)
    parser.add_argument("--ts", nargs="+", required=True)
    parser.add_argument("--sources", nargs="+", required=True)
    args = parser.parse_args()

    if args.mode == "update":
        for ts in args.ts:
            for warning in run_lupdate(args.lupdate, args.sources, ts):
                print(warning, file=sys.stderr)
            print(f"updated {ts}")
        return 0

    failed = False
    with tempfile.TemporaryDirectory() as temp:
        for ts in map(pathlib.Path, args.ts):
            copy = pathlib.Path(temp) / ts.name
            shutil.copyfile(ts, copy)
            warnings = run_lupdate(args.lupdate, args.sources, copy)
            found = problems(copy)
            if warnings or found:
                failed = True
                print(f"{ts.name} does not match the program's texts:", file=sys.stderr)
                for line in warnings + found:
                    print(line, file=sys.stderr)
    if failed:
        print("Run `cmake --build <build> --target update_translations`, translate the "
              "unfinished entries of translations/*.ts (Qt Linguist or an editor) and build "
              "again.", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
