#!/usr/bin/env python3
"""Compiles every header of the given floors' folders alone, as a file that includes nothing
else first, so that a header that builds only after what an earlier file of a unity batch
brought in fails here and not in a packager's tree configured without unity batches.

A header is compiled (syntax only) with the flags of an object that read it, the one whose
source lies nearest the header; a header no object of this tree read takes those of the
nearest object of its own top-level folder (check_include_floors.own_flags).

    check_headers_alone.py --source DIR --build DIR [--above-floor N] [--top-floor N] [--jobs N]
        FOLDER=FLOOR...

Exit status 1, with the compiler's first lines for each header that does not build alone.
"""
import argparse
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_include_floors import flags_of, own_flags, parse_deps  # noqa: E402

HEADER_SUFFIXES = (".h", ".hpp", ".hh", ".hxx", ".inl")


def headers_of(source, folders):
    """Every header below the given top-level folders of the source tree."""
    for folder in folders:
        for root, dirs, files in os.walk(os.path.join(source, folder)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(HEADER_SUFFIXES):
                    yield os.path.realpath(os.path.join(root, name))


def nearest(header, readers):
    """Of the compile commands that read `header`, the one whose source lies nearest it."""
    def closeness(command):
        file = os.path.realpath(os.path.join(command["directory"], command["file"]))
        return len(os.path.commonpath([os.path.dirname(header), os.path.dirname(file)]))
    return max(readers, key=closeness)


def compile_alone(header, flags, directory):
    """The compiler's complaint about the header alone, or None when it builds."""
    stub = f'#include "{header}"\n'
    done = subprocess.run(flags + ["-fsyntax-only", "-x", "c++", "-"], input=stub, cwd=directory,
                          capture_output=True, text=True)
    if done.returncode == 0:
        return None
    lines = [line for line in done.stderr.splitlines() if "error" in line] or done.stderr.splitlines()
    return "\n".join("    " + line for line in lines[:4])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--above-floor", type=int, default=None,
                        help="check only the folders of floors above this one")
    parser.add_argument("--top-floor", type=int, default=None,
                        help="check only the folders of floors up to this one")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("floors", nargs="+", metavar="FOLDER=FLOOR")
    args = parser.parse_args()
    source = os.path.realpath(args.source)
    build = os.path.realpath(args.build)
    folders = []
    for pair in args.floors:
        folder, _, floor = pair.partition("=")
        above = args.above_floor is None or int(floor) > args.above_floor
        below = args.top_floor is None or int(floor) <= args.top_floor
        if above and below and os.path.isdir(os.path.join(source, folder)):
            folders.append(folder)

    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as listing:
        commands = json.load(listing)
    by_object = {}
    for command in commands:
        output = command.get("output")
        if output is None:
            arguments = command.get("arguments") or shlex.split(command["command"])
            output = arguments[arguments.index("-o") + 1] if "-o" in arguments else None
        if output:
            by_object[os.path.normpath(output)] = command
    deps = subprocess.run(["ninja", "-C", build, "-t", "deps"], check=True, capture_output=True,
                          text=True).stdout
    readers = {}  # header -> the compile commands of the objects that read it
    for target, read in parse_deps(deps):
        command = by_object.get(os.path.normpath(target))
        if command is None:
            continue
        for dep in read:
            readers.setdefault(os.path.realpath(os.path.join(build, dep)), []).append(command)

    work = []
    for header in headers_of(source, folders):
        if header.startswith(build + os.sep):
            continue
        if header in readers:
            command = nearest(header, readers[header])
            work.append((header, flags_of(command), command["directory"]))
        else:
            flags, directory = own_flags(header, commands, source)
            if flags is not None:
                work.append((header, flags, directory))
    if not work:
        print("No header to compile: build the tree first.")
        return 1
    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for (header, _, _), complaint in zip(work, pool.map(lambda w: compile_alone(*w), work)):
            if complaint is not None:
                failed.append(f"  {os.path.relpath(header, source)}\n{complaint}")
    if failed:
        print("A header does not build alone:")
        print("\n".join(failed))
        return 1
    print(f"{len(work)} headers build alone.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
