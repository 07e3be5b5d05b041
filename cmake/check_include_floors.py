#!/usr/bin/env python3
"""Checks every #include against the floors: no object file of a floor may read a header of a
higher floor, however the include was written (a path relative to the file, an include folder).

What an object read is the compiler's own record of it, as Ninja keeps it (`ninja -t deps`), so
an include the preprocessor skipped counts for nothing and one reached through another header
counts. A path below the build folder belongs to the folder it mirrors (generated headers);
paths outside the source tree (the system's, Qt's) are not checked.

    check_include_floors.py --source DIR --build DIR [--deps FILE] FOLDER=FLOOR...

Exit status 1 and one line per object folder and header when a header is of a higher floor.
"""
import argparse
import os
import subprocess
import sys


def parse_deps(text):
    """Yields (object, [dependency, ...]) from the output of `ninja -t deps`."""
    target, deps = None, []
    for line in text.splitlines():
        if not line.strip():
            continue
        if line.startswith((" ", "\t")):
            deps.append(line.strip())
        else:
            if target is not None:
                yield target, deps
            target, deps = line.split(": #deps", 1)[0].strip(), []
    if target is not None:
        yield target, deps


def top_folder(path, source, build):
    """The top-level folder of the source tree a path belongs to, or None outside it."""
    path = os.path.normpath(os.path.join(build, path))
    for root in (build, source):  # the build folder may lie inside the source folder
        relative = os.path.relpath(path, root)
        if not relative.startswith(".."):
            parts = relative.split(os.sep)
            return parts[0] if len(parts) > 1 else None
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--deps", help="a saved `ninja -t deps` listing instead of asking ninja")
    parser.add_argument("floors", nargs="+", metavar="FOLDER=FLOOR")
    args = parser.parse_args()
    floors = {}
    for pair in args.floors:
        folder, _, floor = pair.partition("=")
        floors[folder] = int(floor)
    source = os.path.realpath(args.source)
    build = os.path.realpath(args.build)
    if args.deps:
        with open(args.deps, encoding="utf-8") as listing:
            text = listing.read()
    else:
        text = subprocess.run(["ninja", "-C", build, "-t", "deps"], check=True, capture_output=True,
                              text=True).stdout

    wrong = {}  # (object folder, header) -> the first object that read it
    objects = 0
    for target, deps in parse_deps(text):
        # An object lies below the build folder's mirror of its target's source folder.
        folder = target.split("/", 1)[0]
        if folder not in floors:
            continue
        objects += 1
        for dep in deps:
            dep_folder = top_folder(dep, source, build)
            if dep_folder in floors and floors[dep_folder] > floors[folder]:
                shown = os.path.relpath(os.path.normpath(os.path.join(build, dep)), source)
                line = (f"{folder}/ (floor {floors[folder]}) includes {shown} "
                        f"({dep_folder}/, floor {floors[dep_folder]})")
                wrong.setdefault(line, target)
    if wrong:
        print("An object file reads a header of a higher floor:")
        for line, target in sorted(wrong.items()):
            print(f"  {line}, read for {target}")
        return 1
    if objects == 0:
        print("No object file of a floor in the dependency listing: build the tree first.")
        return 1
    print(f"{objects} object files read headers of their own floor or lower ones.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
