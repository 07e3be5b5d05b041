#!/usr/bin/env python3
"""Finds the #include lines that name another folder's header other than from a root, and
with --fix rewrites them.

A header of the file's own folder may be named by its bare name ("grid.h"), unless a header of
that file name stands in another folder too. A header of any other folder is named by its path
from a root: the top of its floor's tree (`platform/`, `libs/cpp/`, `drawaddons/`, `tesmocad/`)
or of its module (`clients/repository/`, `clients/ui_controls/com/anagrid/`,
`clients/ui_controls/com/Vaultpick/`), e.g.
"uilib/control/control_host.h", never by its bare name through an include folder
("control_host.h") nor by a path climbing out of the file's folder ("../view/renderer.h"): a
reader then sees where the header lives and which floor it is of, and two headers of one name
in different folders can never be taken for each other.

What is checked is what the build compiles: the sources of its compile commands (those a unity
source of CMake's includes too) and the headers of the top folders it compiles anything of, so
that a build of the lower floors alone checks those floors. Which header an include reads is
found as the compiler finds it, with the include folders of the file's own compile command
(compile_commands.json of a configured build; a header takes those of the first of the nearest
source files, of any target, under which the include reads a file). A rewrite is made only when the new name reads the same file with those folders,
and for a header, with the folders of every compile command that read it as Ninja recorded in
the last build (before any build: of every compile command under which the old name reads it).

    scripts/include_names.py --build DIR            lists what is named otherwise; exit 1 if any
    scripts/include_names.py --build DIR --fix      rewrites those lines in place
    --source DIR --root R ...                       another tree and its roots (a test's fixture)
"""
import argparse
import json
import os
import re
import shlex
import subprocess
import sys

ROOTS = ("platform", "libs/cpp", "drawaddons", "tesmocad", "clients/repository",
         "clients/ui_controls/com/anagrid", "clients/ui_controls/com/Vaultpick")
INCLUDE = re.compile(r'^(\s*#\s*include\s*)"([^"]+)"')


def include_dirs(entry):
    arguments = entry.get("arguments") or shlex.split(entry["command"])
    dirs = []
    for i, argument in enumerate(arguments):
        value = None
        for flag in ("-I", "-isystem", "-iquote"):
            if argument == flag and i + 1 < len(arguments):
                value = arguments[i + 1]
            elif argument.startswith(flag) and len(argument) > len(flag) and flag == "-I":
                value = argument[len(flag):]
        if value:
            dirs.append(os.path.normpath(os.path.join(entry["directory"], value)))
    return dirs


def unity_sources(path):
    """The sources a unity file of CMake's includes by their absolute paths."""
    with open(path, encoding="utf-8") as unity:
        return [os.path.realpath(match.group(2)) for match in map(INCLUDE.match, unity)
                if match and os.path.isabs(match.group(2))]


def readers_of_headers(build, commands):
    """The include folders of every compile command that read each header, from Ninja's record of
    a build made (empty before the first build: then every command is taken as a reader)."""
    dirs_of_object = {}
    for entry in commands:
        arguments = entry.get("arguments") or shlex.split(entry["command"])
        if "-o" in arguments[:-1]:
            output = os.path.join(entry["directory"], arguments[arguments.index("-o") + 1])
            dirs_of_object[os.path.normpath(output)] = tuple(include_dirs(entry))
    record = subprocess.run(["ninja", "-C", build, "-t", "deps"], capture_output=True, text=True)
    readers, dirs = {}, None
    for line in record.stdout.splitlines():
        if line and not line[0].isspace():
            object_file = os.path.normpath(os.path.join(build, line.split(":")[0]))
            dirs = dirs_of_object.get(object_file)
        elif line.strip() and dirs is not None:
            header = os.path.realpath(os.path.join(build, line.strip()))
            readers.setdefault(header, set()).add(dirs)
    return readers


def twice_named(headers):
    """The file names two or more headers bear in different folders."""
    folders = {}
    for header in headers:
        folders.setdefault(os.path.basename(header), set()).add(os.path.dirname(header))
    return {name for name, where in folders.items() if len(where) > 1}


class Tree:
    def __init__(self, source, build, roots, record=False):
        self.source = source
        self.roots = roots
        self.twice = set()
        with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as listing:
            commands = json.load(listing)
        self.dirs_of = {}
        for entry in commands:
            file = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
            self.dirs_of[file] = include_dirs(entry)
            # A unity source compiles the sources it includes with its own flags.
            if os.sep + "Unity" + os.sep in file and os.path.isfile(file):
                for included in unity_sources(file):
                    self.dirs_of[included] = self.dirs_of[file]
        self.all_dirs = sorted({tuple(dirs) for dirs in self.dirs_of.values()})
        self.readers = readers_of_headers(build, commands) if record else {}

    def contexts_for(self, path):
        """The include folders of a source file, or those of each of the nearest source files to
        a header (the sources of one folder may belong to several targets)."""
        if path in self.dirs_of:
            return [self.dirs_of[path]]
        best, depth = [], -1
        folder = os.path.dirname(path)
        for file, dirs in self.dirs_of.items():
            common = os.path.commonpath([folder, os.path.dirname(file)])
            if not common.startswith(self.source + os.sep):
                continue
            d = len(common.split(os.sep))
            if d > depth:
                best, depth = [], d
            if d == depth and dirs not in best:
                best.append(dirs)
        return best or [[]]

    def resolve(self, includer, name, dirs):
        for folder in [os.path.dirname(includer)] + dirs:
            candidate = os.path.join(folder, name)
            if os.path.isfile(candidate):
                return os.path.realpath(candidate)
        return None

    def root_name(self, header):
        """The header's name from the deepest root that holds it, or None."""
        best = None
        for root in self.roots:
            if header.startswith(root + os.sep):
                name = os.path.relpath(header, root)
                if best is None or len(name) < len(best):
                    best = name
        return best


def check_file(tree, path, fix):
    """The wrong lines of a file as (line number, old name, new name or None)."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    candidates = tree.contexts_for(path)
    wrong = []
    for number, line in enumerate(lines):
        match = INCLUDE.match(line)
        if not match:
            continue
        name = match.group(2)
        for dirs in candidates:
            header = tree.resolve(path, name, dirs)
            if header is not None:
                break
        if header is None or not header.startswith(tree.source + os.sep):
            continue  # a system or generated header
        # A header of the file's own folder may go by its bare name unless another folder holds
        # a header of that name: then the reader could not tell which one is meant.
        own_folder = os.path.dirname(header) == os.path.dirname(path)
        if own_folder and not name.startswith("..") and os.path.basename(header) not in tree.twice:
            continue
        wanted = tree.root_name(header)
        if wanted is None or wanted == name:
            continue
        # The new name must read the same file with the file's own include folders, and a
        # header's wherever the old name read it.
        contexts = [dirs]
        if path not in tree.dirs_of:
            read_by = tree.readers.get(path)
            contexts += [list(d) for d in (read_by if read_by is not None else tree.all_dirs)
                         if tree.resolve(path, name, list(d)) == header]
        if any(tree.resolve(path, wanted, d) != header for d in contexts):
            wrong.append((number + 1, name, None))
            continue
        wrong.append((number + 1, name, wanted))
        if fix:
            lines[number] = line[:match.start(2)] + wanted + line[match.end(2):]
    if fix and any(new for _, _, new in wrong):
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(lines))
    return wrong


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="a configured build folder (compile_commands.json)")
    parser.add_argument("--source", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--root", action="append",
                        help="a root, from the source folder (default: the roots of this tree)")
    parser.add_argument("--fix", action="store_true")
    args = parser.parse_args()
    source = os.path.realpath(args.source)
    tree = Tree(source, os.path.realpath(args.build), [os.path.normpath(os.path.join(source, root))
                                                       for root in args.root or ROOTS], args.fix)
    tracked = subprocess.run(["git", "-C", source, "ls-files", "--cached", "--others", "--exclude-standard",
                              "--", "*.cpp", "*.h"], check=True, capture_output=True, text=True).stdout.split()
    # What this build compiles: its sources, and the headers of the top folders it compiles
    # anything of (a build of the lower floors alone checks those floors).
    compiled = {path for path in tree.dirs_of if os.path.isfile(path)}
    tops = {os.path.relpath(path, source).split(os.sep)[0] for path in compiled}
    files = [relative for relative in tracked
             if os.path.join(source, relative) in compiled
             or (relative.endswith(".h") and relative.split("/")[0] in tops)]
    tree.twice = twice_named(relative for relative in tracked if relative.endswith(".h"))
    found = fixed = 0
    for relative in files:
        path = os.path.join(source, relative)
        if os.path.islink(path) or not os.path.isfile(path) or relative.startswith("cmake/tests/"):
            continue
        for number, old, new in check_file(tree, path, args.fix):
            found += 1
            fixed += bool(new) and args.fix
            shown = f'"{new}"' if new else "no root name reads the same file: name it by hand"
            print(f'{relative}:{number}: "{old}" -> {shown}')
    if found and not args.fix:
        print(f"{found} include(s) name another folder's header other than from its root "
              "(scripts/include_names.py --build DIR --fix rewrites them)")
        return 1
    if args.fix:
        print(f"{fixed} include(s) rewritten, {found - fixed} left to name by hand")
        return 1 if found > fixed else 0
    print("every include names another folder's header from its root")
    return 0


if __name__ == "__main__":
    sys.exit(main())
