#!/usr/bin/env python3
"""Checks every #include against the floors: no object file of a floor may read a header of a
higher floor, however the include was written (a path relative to the file, an include folder).

What an object read is the compiler's own record of it, as Ninja keeps it (`ninja -t deps`), so
an include the preprocessor skipped counts for nothing and one reached through another header
counts. A path counts where it leads: a header reached through a symbolic link is the file
the link names. A path below the build folder belongs to the folder it mirrors (generated
headers); paths outside the source tree (the system's, Qt's) are not checked.

A header of a floor that only objects of higher floors read is never compiled on its own floor,
so what it includes would pass unseen: each such header is preprocessed alone with the flags of
an object of its own folder (compile_commands.json), and what that reads is checked as well.

    check_include_floors.py --source DIR --build DIR [--deps FILE] FOLDER=FLOOR...

Exit status 1 and one line per object folder and header when a header is of a higher floor.
"""
import argparse
import concurrent.futures
import json
import os
import shlex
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
    path = os.path.realpath(os.path.join(build, path))
    for root in (build, source):  # the build folder may lie inside the source folder
        relative = os.path.relpath(path, root)
        if not relative.startswith(".."):
            parts = relative.split(os.sep)
            return parts[0] if len(parts) > 1 else None
    return None


def parse_make_deps(text):
    """The prerequisites of a make rule as `c++ -M` prints it."""
    text = text.replace("\\\n", " ")
    _, _, prerequisites = text.partition(":")
    return prerequisites.split()


def own_flags(header, commands, source):
    """The compile command of the object whose source lies nearest the header in its own
    top-level folder, as an argument list without its output, input and dependency options."""
    header_dir = os.path.dirname(header)
    top = os.path.relpath(header, source).split(os.sep)[0]
    best, best_depth = None, -1
    for entry in commands:
        file = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        if os.path.relpath(file, source).split(os.sep)[0] != top:
            continue
        common = os.path.commonpath([header_dir, os.path.dirname(file)])
        depth = len(common.split(os.sep))
        if depth > best_depth:
            best, best_depth = entry, depth
    if best is None:
        return None, None
    arguments = best.get("arguments") or shlex.split(best["command"])
    kept, skip = [], False
    for argument in arguments:
        if skip:
            skip = False
            continue
        if argument in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if argument in ("-c", "-MD", "-MMD") or argument == best["file"]:
            continue
        kept.append(argument)
    if kept and os.path.basename(kept[0]) == "ccache":
        kept = kept[1:]
    return kept, best["directory"]


def read_alone(header, commands, source):
    """What the compiler reads for the header alone, with the flags of its own folder."""
    flags, directory = own_flags(header, commands, source)
    if flags is None:
        return []
    done = subprocess.run(flags + ["-M", "-x", "c++-header", header], cwd=directory, capture_output=True,
                          text=True)
    if done.returncode != 0:
        return []
    return [os.path.join(directory, dep) for dep in parse_make_deps(done.stdout)]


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
    lowest_reader = {}  # header of a floor in the source tree -> the lowest floor that read it
    objects = 0

    def check(folder, deps, reader):
        for dep in deps:
            dep_folder = top_folder(dep, source, build)
            if dep_folder not in floors:
                continue
            if floors[dep_folder] > floors[folder]:
                shown = os.path.relpath(os.path.realpath(os.path.join(build, dep)), source)
                line = (f"{folder}/ (floor {floors[folder]}) includes {shown} "
                        f"({dep_folder}/, floor {floors[dep_folder]})")
                wrong.setdefault(line, reader)
            path = os.path.realpath(os.path.join(build, dep))
            if dep.endswith((".h", ".hpp")) and os.path.relpath(path, build).startswith(".."):
                lowest_reader[path] = min(lowest_reader.get(path, floors[folder]), floors[folder])

    for target, deps in parse_deps(text):
        # An object lies below the build folder's mirror of its target's source folder.
        folder = target.split("/", 1)[0]
        if folder not in floors:
            continue
        objects += 1
        check(folder, deps, target)

    commands_file = os.path.join(build, "compile_commands.json")
    if os.path.exists(commands_file):
        with open(commands_file, encoding="utf-8") as listing:
            commands = json.load(listing)
        unread = [header for header, reader in lowest_reader.items()
                  if reader > floors[top_folder(header, source, build)]]
        with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
            for header, deps in zip(unread, pool.map(lambda h: read_alone(h, commands, source), unread)):
                folder = top_folder(header, source, build)
                check(folder, deps, os.path.relpath(header, source) + " read alone")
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
