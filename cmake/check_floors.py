#!/usr/bin/env python3
"""Checks the floors on what CMake generated: no target, custom command or test of a floor may
link, run, read or wait for anything a higher floor makes or holds.

What is read is the outcome, never the text that asked for it, so that every way of writing a
link is one way (a target name built by a generator expression, an IMPORTED library wrapping a
target, `$<TARGET_OBJECTS:x>` in the sources, an absolute path of a library, a link option, a
deferred call):
  - the file API's code model: each target's link command fragments, the targets it is built
    after, its sources (objects of object libraries), and what it compiles with: include
    folders, precompiled headers, definitions and options, and the text of the sources
    configure wrote;
  - build.ninja: every build statement's inputs and commands (link lines, POST_BUILD and PRE_LINK
    commands, custom commands), and for a file made in no floor's folder, what made it;
  - CTestTestfile.cmake: every test's command and properties (its environment, its folder), the
    tests it waits for and those that set up its fixtures, and the files of tests it reads.
A path counts where it leads (through symbolic links, from the folder a command runs in) and
belongs to the floor of the target that makes it (its artefacts and object files), else to the
top-level folder it lies in, in the build tree or the source tree. The top folder has no floor:
no target may be declared there.

    check_floors.py --source DIR --build DIR FOLDER=FLOOR...

The code model is written when CMake generates a build whose folder holds the query
`.cmake/api/v1/query/codemodel-v2` before configure starts (cmake/Floors.cmake writes it, so a
second configure has it too). Exit status 1 and one line per use when something reaches up.
"""
import argparse
import glob
import json
import os
import re
import sys

VERBS = ("links", "is built after", "runs", "reads", "names", "compiles")


class Tree:
    """The floors of the folders and who owns each path of the build."""

    def __init__(self, source, build, floors):
        self.source = source
        self.build = build
        self.floors = floors
        self.artefacts = {}  # absolute path -> target name
        self.object_dirs = {}  # absolute folder of a target's objects -> target name
        self.library_names = {}  # "name" of -lname -> target name
        self.library_files = {}  # "libname.so" of -l:libname.so -> target name
        self.targets = {}  # name -> folder
        self.made_at_top = {}  # a path in no floor's folder of the build -> folder of what makes it

    def folder_of(self, path):
        """The top-level folder a path lies in (build tree first: it may lie in the source tree)."""
        for root in (self.build, self.source):
            relative = os.path.relpath(path, root)
            if not relative.startswith(".."):
                # A floor's folder itself (a working directory, an include folder) is on its floor.
                return relative.split(os.sep)[0] if relative != "." else None
        return None

    def owner(self, path):
        """(what, folder) for an absolute path: a target's name or the path, and its folder. A path
        counts where it leads: a symbolic link to a higher floor's library is that library."""
        path = os.path.realpath(path)
        name = self.artefacts.get(path)
        if name is None:
            for folder, target in self.object_dirs.items():
                if path.startswith(folder + os.sep):
                    name = target
                    break
        if name is not None:
            return name, self.targets[name]
        folder = self.folder_of(path)
        if folder not in self.floors and path in self.made_at_top:
            return os.path.relpath(path, self.build), self.made_at_top[path]
        for root in (self.build, self.source):
            if not os.path.relpath(path, root).startswith(".."):
                return os.path.relpath(path, root), folder
        return path, folder

    def artefact_or_dir(self, name):
        """An absolute path that stands for target `name`: an artefact, else its objects' folder."""
        for path, owner in self.artefacts.items():
            if owner == name:
                return path
        for path, owner in self.object_dirs.items():
            if owner == name:
                return os.path.join(path, "x")
        return ""

    def floor(self, folder):
        return self.floors.get(folder)


PIECE = re.compile(r"[\s,;=:\"'()]+")


def pieces(text, tree, base):
    """The absolute paths a text names: absolute ones as they stand, relative ones under a
    folder of the tree taken from `base`, and -lname of a target's library."""
    text = text.replace("${cmake_ninja_workdir}", tree.build + "/").replace("$ ", " ")
    found = []
    after_l = False  # "-l name", "-l:libname.so" and "-Wl,-l,name" name the library in the next piece
    for piece in PIECE.split(text):
        if after_l and (piece in tree.library_names or piece in tree.library_files):
            found.append(("-l", tree.library_names.get(piece) or tree.library_files[piece]))
        elif piece.startswith("-l") and piece[2:] in tree.library_names:
            found.append(("-l", tree.library_names[piece[2:]]))
        elif piece.startswith("/"):
            found.append(("path", piece))
        elif "/" in piece and piece.split("/", 1)[0] in tuple(tree.floors) + (".", ".."):
            found.append(("path", os.path.join(base, piece)))
        after_l = piece == "-l"
    return found


class Check:
    def __init__(self, tree):
        self.tree = tree
        self.wrong = set()

    def use(self, who, who_folder, verb, text, base=None):
        """Records every path of `text` that lies on a floor above `who`'s."""
        tree = self.tree
        floor = tree.floor(who_folder)
        if floor is None:
            return
        for kind, value in pieces(text, tree, base or tree.build):
            if kind == "-l":
                what, folder = value, tree.targets[value]
            else:
                what, folder = tree.owner(value)
            self.reach(who, who_folder, verb, what, folder)

    def reach(self, who, who_folder, verb, what, folder):
        """Records that `who` uses `what` of `folder` when that folder's floor is above its own."""
        floor, upper = self.tree.floor(who_folder), self.tree.floor(folder)
        if floor is not None and upper is not None and upper > floor:
            self.wrong.add(f"{who} ({who_folder}/, floor {floor}) {verb} {what} ({folder}/, floor {upper})")


def read_codemodel(tree):
    replies = os.path.join(tree.build, ".cmake", "api", "v1", "reply")
    indexes = sorted(glob.glob(os.path.join(replies, "index-*.json")))
    if not indexes:
        return None
    with open(indexes[-1], encoding="utf-8") as f:
        index = json.load(f)
    codemodel = None
    for obj in index.get("objects", []):
        if obj.get("kind") == "codemodel" and obj.get("version", {}).get("major") == 2:
            with open(os.path.join(replies, obj["jsonFile"]), encoding="utf-8") as f:
                codemodel = json.load(f)
    if codemodel is None:
        return None
    targets = []
    for configuration in codemodel["configurations"][:1]:
        for entry in configuration["targets"]:
            with open(os.path.join(replies, entry["jsonFile"]), encoding="utf-8") as f:
                targets.append(json.load(f))
    return targets


def learn_targets(tree, targets):
    """Fills the tree's table of artefacts and object folders; returns targets with no floor."""
    unfloored = []
    for target in targets:
        name = target["name"]
        source_dir = target["paths"]["source"]
        # The top folder has no floor either: a target declared there after the configure-time
        # check (a deferred call) would stand between floors unchecked.
        folder = source_dir.split("/", 1)[0] if source_dir != "." else ""
        tree.targets[name] = folder
        if folder not in tree.floors:
            unfloored.append(f"{name} (in {folder}/)")
        for artefact in target.get("artifacts", []):
            tree.artefacts[os.path.normpath(os.path.join(tree.build, artefact["path"]))] = name
        build_dir = os.path.join(tree.build, target["paths"]["build"])
        tree.object_dirs[os.path.normpath(os.path.join(build_dir, "CMakeFiles", name + ".dir"))] = name
        on_disk = target.get("nameOnDisk", "")
        match = re.fullmatch(r"lib(.+)\.(so|a)(\..*)?", on_disk)
        if match:
            tree.library_names[match.group(1)] = name
            tree.library_files[on_disk] = name
    return unfloored


def check_codemodel(check, targets, built):
    tree = check.tree
    by_id = {target["id"]: target["name"] for target in targets}
    for target in targets:
        name = target["name"]
        folder = tree.targets[name]
        for fragment in target.get("link", {}).get("commandFragments", []):
            check.use(name, folder, "links", fragment["fragment"])
        for dependency in target.get("dependencies", []):
            other = by_id.get(dependency["id"])
            if other:
                check.use(name, folder, "is built after", tree.artefact_or_dir(other))
        for source in target.get("sources", []):
            path = os.path.normpath(os.path.join(tree.source, source["path"]))
            verb = "links" if path.endswith((".o", ".obj")) else "compiles"
            check.use(name, folder, verb, path)
            # A source CMake wrote while configuring (configure_file, file(GENERATE)), which no
            # build statement makes, holds what it was made from: the paths written into it are
            # used as much as a definition's.
            if (not os.path.relpath(path, tree.build).startswith("..") and path not in built
                    and os.path.isfile(path)):
                with open(path, encoding="utf-8", errors="replace") as f:
                    check.use(name, folder, "names", f.read())
        for group in target.get("compileGroups", []):
            for include in group.get("includes", []):
                check.use(name, folder, "reads", include["path"])
            for header in group.get("precompileHeaders", []):
                check.use(name, folder, "reads", header["header"])
            for fragment in group.get("compileCommandFragments", []):
                check.use(name, folder, "names", fragment["fragment"])
            for define in group.get("defines", []):
                check.use(name, folder, "names", define["define"])
                value = define["define"].partition("=")[2].strip('"')
                other_folder = tree.targets.get(value)
                if value and other_folder is not None:
                    check.use(name, folder, "names", tree.artefact_or_dir(value))


SECTION_TARGET = re.compile(r"^# (?:(?:Object|Link) build statements for \w+ target|Order-only phony target for"
                            r"|Utility command for) (\S+)")
SECTION_OTHER = re.compile(r"^# (?:Custom command for|Target aliases|Folder targets|Built-in targets)")
CD = re.compile(r"^cd (\S+) &&")


def statements(path):
    """Yields (section target or None, section is checked, outputs, explicit and implicit inputs,
    order-only inputs, rule, {variable: value}) for every build statement of a build.ninja."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().replace("$\n", " ").splitlines()
    section, checked = None, True
    i = 0
    while i < len(lines):
        line = lines[i]
        i += 1
        if line.startswith("#"):
            match = SECTION_TARGET.match(line)
            if match:
                section, checked = match.group(1), True
            elif line.startswith("# Custom command for"):
                section, checked = None, True
            elif SECTION_OTHER.match(line):
                section, checked = None, False
            continue
        if not line.startswith("build "):
            continue
        head = line[len("build "):]
        outputs, rest = re.split(r"(?<!\$):", head, maxsplit=1)
        rest = rest.strip()
        rule, _, inputs = rest.partition(" ")
        inputs, _, order_only = inputs.partition("||")
        variables = {}
        while i < len(lines) and lines[i].startswith("  "):
            key, _, value = lines[i].strip().partition(" = ")
            variables[key] = value
            i += 1
        yield section, checked, outputs, inputs, order_only, rule, variables


def check_statement(check, who, folder, statement):
    """Records what one build statement links, reads, waits for and runs, as `who`'s use."""
    _, _, _, inputs, order_only, rule, variables = statement
    linking = "LINKER" in rule
    check.use(who, folder, "links" if linking else "reads", inputs)
    check.use(who, folder, "is built after", order_only)
    for key, value in variables.items():
        if key in ("COMMAND", "POST_BUILD", "PRE_LINK"):
            # A relative path of a command is taken from the folder it runs in.
            command_dir = CD.match(value)
            check.use(who, folder, "runs", value, command_dir.group(1) if command_dir else None)
        elif key.startswith("LINK_"):
            check.use(who, folder, "links", value)
        elif key not in ("DEP_FILE", "OBJECT_DIR", "OBJECT_FILE_DIR", "TARGET_FILE", "TARGET_PDB", "DESC",
                         "INCLUDES", "FLAGS", "DEFINES", "TARGET_COMPILE_PDB", "SONAME", "SONAME_FLAG",
                         "RSP_FILE", "RSP_CONTENT", "pool", "restat", "depfile", "deps", "dyndep"):
            check.use(who, folder, "names", value)


def ninja_paths(tree, text):
    """The absolute paths of a build statement's list of outputs or inputs."""
    text = text.replace("${cmake_ninja_workdir}", "").replace("|", " ")
    return [os.path.normpath(os.path.join(tree.build, path)) for path in text.split()]


def sort_statements(tree, path):
    """The build statements of a floor's folder, as (who, folder, statement), and those of no
    floor's folder by each file they make."""
    made_outside = {}  # a file made by a statement of no floor's folder -> that statement
    floored = []
    for statement in statements(path):
        section, checked, outputs, inputs, order_only, rule, variables = statement
        if not checked:
            continue
        if section is not None and section in tree.targets:
            who, folder = section, tree.targets[section]
        else:
            first = outputs.replace("${cmake_ninja_workdir}", "").split("|")[0].split()
            if not first:
                continue
            folder = tree.folder_of(os.path.normpath(os.path.join(tree.build, first[0])))
            command = CD.match(variables.get("COMMAND", ""))
            if folder not in tree.floors and command:
                folder = tree.folder_of(os.path.normpath(command.group(1)))
            who = section if section is not None else first[0]
        if folder in tree.floors:
            floored.append((who, folder, statement))
        else:
            for output in ninja_paths(tree, outputs):
                made_outside.setdefault(output, statement)
    return floored, made_outside


def learn_made_at_top(tree, path):
    """A file a floor's statement makes in no floor's folder of the build (a shared data folder)
    is that floor's, and so is every folder that holds it up to the build folder: a test handed
    such a folder reads what the highest floor making files there made."""
    floored, _ = sort_statements(tree, path)
    for _, folder, statement in floored:
        for output in ninja_paths(tree, statement[2]):
            if tree.folder_of(output) in tree.floors:
                continue
            while output != tree.build and not os.path.relpath(output, tree.build).startswith(".."):
                known = tree.made_at_top.get(output)
                if known is None or tree.floor(folder) > tree.floor(known):
                    tree.made_at_top[output] = folder
                output = os.path.dirname(output)


def check_ninja(check, path):
    tree = check.tree
    floored, made_outside = sort_statements(tree, path)
    for who, folder, statement in floored:
        check_statement(check, who, folder, statement)
        # A file made outside the floors' folders (in the top build folder) brings what made it
        # to every statement that reads it.
        waiting, seen = [statement], set()
        while waiting:
            _, _, _, inputs, order_only, _, _ = waiting.pop()
            for path in ninja_paths(tree, inputs + " " + order_only):
                maker = made_outside.get(path)
                if maker is not None and path not in seen:
                    seen.add(path)
                    check_statement(check, who, folder, maker)
                    waiting.append(maker)


TEST = re.compile(r"^(add_test|set_tests_properties)\(\[=\[(.*?)\]=\]\s*(.*)\)\s*$")
BACKTRACE = re.compile(r'_BACKTRACE_TRIPLES\s+"[^"]*"')
PROPERTY = re.compile(r'(\w+) "((?:[^"\\]|\\.)*)"')
INCLUDE = re.compile(r'^include\("(.*)"\)\s*$')


def check_tests(check):
    tree = check.tree
    folders = {}  # test -> folder
    needs = []  # (test, folder, "FIXTURES_REQUIRED" or "DEPENDS", names)
    set_up_by = {}  # fixture -> tests that set it up
    for path in glob.glob(os.path.join(tree.build, "**", "CTestTestfile.cmake"), recursive=True):
        folder = tree.folder_of(path)
        if folder not in tree.floors:
            continue
        with open(path, encoding="utf-8") as f:
            for line in f:
                # A file of tests the folder's tests are read from (TEST_INCLUDE_FILES).
                included = INCLUDE.match(line.strip())
                if included:
                    check.use("the tests", folder, "read", included.group(1))
                match = TEST.match(line.strip())
                if not match:
                    continue
                test = match.group(2)
                folders[test] = folder
                verb = "runs" if match.group(1) == "add_test" else "names"
                check.use(f"test {test}", folder, verb, BACKTRACE.sub("", match.group(3)))
                for key, value in PROPERTY.findall(match.group(3)):
                    if key == "FIXTURES_SETUP":
                        for fixture in value.split(";"):
                            set_up_by.setdefault(fixture, []).append(test)
                    elif key in ("FIXTURES_REQUIRED", "DEPENDS"):
                        needs.append((test, folder, key, value.split(";")))
    # A test that waits for another test, or for the tests that set up its fixture, needs them.
    for test, folder, key, names in needs:
        for name in names:
            for other in set_up_by.get(name, []) if key == "FIXTURES_REQUIRED" else [name]:
                if other in folders:
                    check.reach(f"test {test}", folder, "needs", f"test {other}", folders[other])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("floors", nargs="+", metavar="FOLDER=FLOOR")
    args = parser.parse_args()
    floors = {}
    for pair in args.floors:
        folder, _, floor = pair.partition("=")
        floors[folder] = int(floor)
    tree = Tree(os.path.realpath(args.source), os.path.realpath(args.build), floors)

    targets = read_codemodel(tree)
    if targets is None:
        print(f"No code model in {tree.build}: configure it once more (the first configure of a new "
              "build folder writes the query that asks CMake for it).")
        return 1
    unfloored = learn_targets(tree, targets)
    if unfloored:
        print("A target is declared in a folder that has no floor (name the folder in tesmocad_set_floors):")
        for line in sorted(unfloored):
            print(f"  {line}")
        return 1
    check = Check(tree)
    ninja = os.path.join(tree.build, "build.ninja")
    built = set()
    if os.path.exists(ninja):
        for statement in statements(ninja):
            built.update(ninja_paths(tree, statement[2]))
        learn_made_at_top(tree, ninja)
    check_codemodel(check, targets, built)
    if os.path.exists(ninja):
        check_ninja(check, ninja)
    check_tests(check)
    if check.wrong:
        print("A target, command or test uses what a higher floor makes or holds:")
        for line in sorted(check.wrong):
            print(f"  {line}")
        return 1
    print(f"{len(targets)} targets, their commands and tests use only their own floor or lower ones.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
