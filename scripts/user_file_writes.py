#!/usr/bin/env python3
"""Finds library code that writes a file in a way only the one writer of users' files may
(platform/userfile/user_file_writer.h): moving or copying a file over another, opening one
emptied or for writing by its name (open flags, C and C++ streams, Qt files), SQLite writing a
database to a path, reading or changing the umask. A file a user names is written through
that writer, so that it is replaced whole or not at all, keeps its mode and group, and leaves
nothing behind; each other use stands in ALLOWED with the reason it writes no user's file.

    scripts/user_file_writes.py --source DIR     lists each use not allowed; exit 1 if any

The libraries are the folders of floors 1 to 3 but the program (platform, libs, drawaddons,
clients), without their tests and what only tests use (`testing` folders).
"""
import argparse
import pathlib
import re
import sys

FOLDERS = ("platform", "libs", "drawaddons", "clients")
USES = {
    "a move over a file": re.compile(r"\brename(at2?)?\s*\("),
    "an emptying open": re.compile(r"\bO_TRUNC\b|\bios(_base)?::trunc\b|\bmodeCreate\b"),
    # The flags of a writing open stand wherever the call is written, so they are what is found.
    "an open for writing": re.compile(r"\bO_(WRONLY|RDWR|CREAT|APPEND)\b|\bcreat\s*\("),
    # A C stream open for anything but reading (a mode that is no literal "r" may write).
    "a stream written to a path": re.compile(
        r"\bofstream\b|\bios(_base)?::(out|app)\b|\b(fopen|freopen)\s*\((?![^;]*,\s*\"rb?\"\s*\))"),
    "the umask": re.compile(r"\bumask\s*\("),
    # The open mode, not the declaration, since a QFile may be opened in another statement.
    "a Qt file opened for writing": re.compile(
        r"\bQSaveFile\b|\b(QIODevice|QIODeviceBase|QFile)::(WriteOnly|ReadWrite|Append|Truncate)\b"),
    "a copy over a file": re.compile(r"\bcopy_file\b|\boverwrite_existing\b|\bQFile::copy\b"),
    "SQLite writing a path": re.compile(r"(?i:\bvacuum\s+into\b)"),
    "libgsf writing a path": re.compile(r"\bgsf_output_stdio_new\b"),
}
ALLOWED = {
    ("platform/userfile/user_file_writer.cpp", "a move over a file"): "the writer itself",
    ("platform/repository/store/sqlite_store.cpp", "a move over a file"):
        "a staged file moved into the repository's own folder",
    ("platform/com/stream.cpp", "an emptying open"):
        "a stream on a file its caller writes in place (STGM_CREATE), as streams on files are",
    ("libs/cpp/cs/framework/file.h", "an emptying open"): "the flag's declaration",
    ("libs/cpp/cs/framework/file.cpp", "an emptying open"):
        "the framework's file, opened as its caller asks (an archive's own file)",
    ("libs/cpp/cs/cs_url_transfer.cpp", "an emptying open"):
        "only to fail as the file system does for a path that names no file",
    ("platform/userfile/user_file_writer.cpp", "an open for writing"): "the writer itself",
    ("platform/com/stream.cpp", "an open for writing"):
        "a stream on a file its caller writes in place (STGM_CREATE), as streams on files are",
    ("libs/cpp/cs/framework/file.cpp", "an open for writing"):
        "the framework's file, opened as its caller asks (an archive's own file)",
    ("platform/report/output.cpp", "a Qt file opened for writing"):
        "a buffer in memory the PDF is made in before the writer puts it in place",
    ("platform/repository/store/own_folder.cpp", "an open for writing"):
        "a staged file made new (O_EXCL) in the repository's own folder",
    ("libs/cpp/cs/cs_log.cpp", "an open for writing"):
        "the log, appended to line by line (a log is never replaced)",
    ("platform/grvocx/layer_file.cpp", "an open for writing"):
        "a layer's own table edited in place once its records are kept beside it, so that an "
        "edit cut short is made again whole (the program's data, no file a user named)",
    ("platform/testmain/child_process.cpp", "an open for writing"):
        "the output of a test's child process, in the test runner only",
}


def uses(source):
    found = []
    for folder in FOLDERS:
        for path in sorted((source / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h", ".c") or {"tests", "testing"} & set(path.relative_to(source).parts):
                continue
            shown = path.relative_to(source).as_posix()
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                code = line.split("//", 1)[0]
                for what, pattern in USES.items():
                    if pattern.search(code) and (shown, what) not in ALLOWED:
                        found.append(f"{shown}:{number}: {what}: {line.strip()}")
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--source", type=pathlib.Path, required=True)
    arguments = parser.parse_args()
    found = uses(arguments.source)
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} writes of files outside the writer of users' files (platform/userfile)")
        return 1
    print("every library writes users' files through the one writer")
    return 0


if __name__ == "__main__":
    sys.exit(main())
