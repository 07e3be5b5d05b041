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
import re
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


def flags_of(command):
    """A compile command as arguments without its compiler launcher, output and input."""
    arguments = command.get("arguments") or shlex.split(command["command"])
    kept, skip = [], False
    for argument in arguments:
        if skip:
            skip = False
            continue
        if argument in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if argument in ("-c", "-MD", "-MMD") or argument == command["file"]:
            continue
        kept.append(argument)
    if kept and os.path.basename(kept[0]) == "ccache":
        kept = kept[1:]
    return kept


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
    return flags_of(best), best["directory"]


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


INCLUDE_LINE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]', re.MULTILINE)


def include_folders(commands, source):
    """For each top-level folder, the folders its objects are compiled with (-I, -isystem,
    -iquote), in the order first met; and those of every folder together."""
    by_folder, everyone = {}, []
    for entry in commands:
        file = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        top = os.path.relpath(file, source).split(os.sep)[0]
        arguments = entry.get("arguments") or shlex.split(entry["command"])
        for i, argument in enumerate(arguments):
            for option in ("-I", "-isystem", "-iquote"):
                if argument == option and i + 1 < len(arguments):
                    folder = arguments[i + 1]
                elif argument.startswith(option) and len(argument) > len(option) and option == "-I":
                    folder = argument[2:]
                else:
                    continue
                folder = os.path.realpath(os.path.join(entry["directory"], folder))
                for found in (by_folder.setdefault(top, []), everyone):
                    if folder not in found:
                        found.append(folder)
    return by_folder, everyone


def written_includes(header, own, everyone):
    """The files a header names in its #include lines, under every condition: each name found
    beside the header, else in its own folder's include folders, else in any folder's."""
    try:
        with open(header, encoding="utf-8", errors="replace") as f:
            text = f.read()
    except OSError:
        return []
    found = []
    for name in INCLUDE_LINE.findall(text):
        for folder in [os.path.dirname(header)] + own + everyone:
            path = os.path.join(folder, name)
            if os.path.isfile(path):
                found.append(os.path.realpath(path))
                break
    return found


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
    read = set()  # every header of the source tree some object read
    written = set()  # includes of a higher floor's header written in a header, as lines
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
                read.add(path)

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
        # An include written under a condition that only a higher floor sets is skipped by every
        # compile of the header's own floor: what each header names is checked as written.
        by_folder, everyone = include_folders(commands, source)
        for header in sorted(read):
            folder = top_folder(header, source, build)
            if folder not in floors:
                continue
            for named in written_includes(header, by_folder.get(folder, []), everyone):
                named_folder = top_folder(named, source, build)
                if named_folder in floors and floors[named_folder] > floors[folder]:
                    line = (f"{folder}/ (floor {floors[folder]}) includes {os.path.relpath(named, source)} "
                            f"({named_folder}/, floor {floors[named_folder]})")
                    written.add(f"{line}, written in {os.path.relpath(header, source)}")
    if wrong or written:
        print("An object file reads a header of a higher floor:")
        for line, target in sorted(wrong.items()):
            print(f"  {line}, read for {target}")
        for line in sorted(written):
            print(f"  {line}")
        return 1
    if objects == 0:
        print("No object file of a floor in the dependency listing: build the tree first.")
        return 1
    print(f"{objects} object files read headers of their own floor or lower ones.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
