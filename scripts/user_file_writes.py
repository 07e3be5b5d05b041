#!/usr/bin/env python3
"""Finds code of the program, its libraries and its tools that writes a file in a way only the one
writer of users' files may (platform/userfile/user_file_writer.h): opening a file for writing,
emptying, making, moving, linking, copying or removing one, through the C library, C++ streams,
Qt (files, printers, PDF writers, pictures, settings), SQLite, libxml2, libgsf or libxlsxwriter,
and reading or changing the umask. A file a user names is written through that writer, so that it
is replaced whole or not at all, keeps its mode and group, and leaves nothing behind; each other
use stands in ALLOWED, with the number of lines of its file that make it and the reason it writes
no user's file in place.

    scripts/user_file_writes.py --source DIR     lists each use not allowed; exit 1 if any

Every folder of FOLDERS is read (an error when one is missing), in every file of a source suffix,
without tests and what only tests use (`tests` and `testing` folders); a folder of the tree in
neither FOLDERS nor LEFT_OUT is an error, so that a new one cannot go unread. What the scan cannot
see, the tests watch at run time (platform/userfile/tests/file_watch.h).
"""
import argparse
import collections
import pathlib
import re
import sys

# The program, the libraries, the modules and the tools, by floor (see CMakeLists.txt).
FOLDERS = ("platform", "libs", "drawaddons", "data", "tesmocad", "clients", "tools")
LEFT_OUT = {
    "bench": "benchmarks write their own scratch files beside their floors, as tests do",
    "cmake": "the build's own checks and their fixtures",
    "scripts": "the developer's scripts",
}
# Module units and included fragments too: a write in either is compiled like any other.
SUFFIXES = {".c", ".cc", ".cpp", ".cxx", ".c++", ".h", ".hh", ".hpp", ".hxx", ".h++", ".inl", ".ipp", ".tcc", ".tpp",
            ".inc", ".cppm", ".ixx", ".mpp", ".ccm", ".cxxm"}

USES = {
    "a move over a file": re.compile(
        r"\brename(at2?)?\s*\(|\bQFile::rename\b|\bQDir\b[^;]*\.rename\s*\(|(\bfs|filesystem)::rename\b"),
    "a link onto a name": re.compile(
        r"\b(sym)?link(at)?\s*\(|\bcreate_(hard_link|symlink|directory_symlink)\b|\bQFile::link\b"),
    "an emptying open": re.compile(
        r"\bO_TRUNC\b|\bios(_base)?::trunc\b|\bmodeCreate\b|(?<![\w.>])(::)?f?truncate(64)?\s*\(|\bQFile::resize\b"),
    # The flags of a writing open stand wherever the call is written, so they are what is found.
    "an open for writing": re.compile(r"\bO_(WRONLY|RDWR|CREAT|APPEND|TMPFILE)\b|\bcreat(64)?\s*\(|\bmk(o)?stemps?(64)?\s*\("),
    # A C stream open for anything but reading (a mode that is no literal "r" may write); a C++
    # stream that may write.
    "a stream written to a path": re.compile(
        r"\bofstream\b|(?<![io])\bfstream\b|\bios(_base)?::(out|app)\b|"
        r"\b(fopen|freopen)(64)?\s*\((?![^;]*,\s*\"rb?\"\s*\))"),
    "the umask": re.compile(r"\bumask\s*\("),
    # The open mode, not the declaration, since a QFile may be opened in another statement.
    "a Qt file opened for writing": re.compile(
        r"\bQSaveFile\b|\bQTemporaryFile\b|"
        r"\b(QIODevice|QIODeviceBase|QFile|QFileDevice)::(WriteOnly|ReadWrite|Append|Truncate|NewOnly)\b"),
    "a copy over a file": re.compile(
        r"\bcopy_file(_range)?\b|\boverwrite_existing\b|\bQFile::copy\b|(\bfs|filesystem)::copy\s*\(|\bsendfile\s*\("),
    "a removal of a file": re.compile(
        r"(?<![\w.>])(::)?unlink(at)?\s*\(|\bQFile::remove\b|\bQDir\b[^;]*\.remove(Recursively)?\s*\(|"
        r"(\bfs|filesystem)::remove(_all)?\b|(?<![\w.>])(std)?::remove\s*\("),
    "SQLite writing a path": re.compile(r"(?i:\bvacuum\s+into\b|\battach\s+(database\s+)?['\"?:])|\bsqlite3_open(_v2|16)?\b"),
    "libxml2 saving a path": re.compile(
        r"\b(xmlSave(Format)?File\w*|xmlSaveToFilename|htmlSave(Format)?File\w*|xmlNewTextWriterFilename|"
        r"xmlOutputBufferCreateFilename)\b"),
    "libgsf writing a path": re.compile(r"\bgsf_out(put|file)_stdio_new\w*"),
    "a workbook written to a path": re.compile(r"\bworkbook_new(_opt)?\s*\("),
    "a printer printing into a path": re.compile(r"\bsetOutputFileName\s*\("),
    # A PDF writer made on a path; one made on a device (&device, device.get()) is not.
    "a PDF writer on a path": re.compile(
        r"\bQPdfWriter\b(\s+\w+)?\s*[({]\s*(?![&)}]|\w+\.get\(\))|<QPdfWriter>\s*\(\s*(?!&|\w+\.get\(\))"),
    # A picture saved or written by name (QImage, QPixmap, QPicture, an image writer on a path);
    # a painter's save() takes nothing.
    "a picture saved to a path": re.compile(
        r"\.save\s*\(\s*[^)\s]|\bQImageWriter\b(\s+\w+)?\s*[({]\s*(?![&)}])|\bQTextDocumentWriter\b"),
    "settings saved to a path": re.compile(r"\bQSettings\b(\s+\w+)?\s*[({]|<QSettings>\s*\("),
    "a stream created on a path": re.compile(r"\bCreateFileStream\s*\(|\bSHCreateStreamOnFile\w*\s*\("),
}

WRITER = "the one writer of users' files itself"
PROGRAM_DATA = "the program's own data below the application folder, which it names itself"
ALLOWED = {
    # The writer and the devices over it.
    ("platform/userfile/user_file_writer.cpp", "a move over a file", 1): WRITER,
    ("platform/userfile/user_file_writer.cpp", "an open for writing", 2): WRITER,
    ("platform/userfile/user_file_writer.cpp", "a removal of a file", 3): WRITER,
    ("platform/userfile/user_file_device.cpp", "a Qt file opened for writing", 1): "the device over the writer",
    ("platform/userfile/printer_file.cpp", "a printer printing into a path", 2):
        "the printer's file name pointed at the pipe into the writer, and back",
    # What the user chooses, printed through userfile::PrinterFile by those who print.
    ("platform/report/viewer.cpp", "a printer printing into a path", 1):
        "the PDF file chosen where no printer is installed; report::Print prints it through the writer",
    ("tesmocad/output/printing/PrinterDialog.cpp", "a printer printing into a path", 2):
        "the file chosen in the printer dialog; printPlan prints it through the writer",
    ("tesmocad/output/printing/PlanPrintJob.cpp", "a printer printing into a path", 1):
        "the chosen file kept on a copy of the printer; printPlan prints it through the writer",
    ("platform/grvocx/view/tools/grvview.cpp", "a printer printing into a path", 1):
        "the file named on the command line, printed through the writer",
    # The repository's own store.
    ("platform/repository/store/sqlite_store.cpp", "a move over a file", 1):
        "a staged file moved into the repository's own folder",
    ("platform/repository/store/sqlite_store.cpp", "SQLite writing a path", 1): "the repository's own database",
    ("platform/repository/store/sqlite_store_open.cpp", "SQLite writing a path", 2): "the repository's own database",
    ("platform/repository/store/own_folder.cpp", "an open for writing", 1):
        "a staged file made new (O_EXCL) in the repository's own folder",
    ("platform/repository/store/own_folder.cpp", "a removal of a file", 3):
        "staged files of the repository's own folder that killed writers left",
    ("platform/repository/store/file_io.cpp", "a copy over a file", 1):
        "a stored file copied in the kernel into the writer's partial",
    # Stores written in place by their owners.
    ("platform/com/stream.cpp", "an emptying open", 2):
        "a stream on a file its caller writes in place (STGM_CREATE), as streams on files are; no "
        "user's file is written through it",
    ("platform/com/stream.cpp", "an open for writing", 2):
        "a stream on a file its caller writes in place (STGM_CREATE), as streams on files are; no "
        "user's file is written through it",
    ("platform/com/stream.cpp", "a stream created on a path", 1): "the definition itself (see above)",
    ("platform/com/stream.h", "a stream created on a path", 1): "the declaration",
    ("platform/com/registry.cpp", "SQLite writing a path", 2): "the registry's own database",
    ("platform/dao/connection.cpp", "SQLite writing a path", 1):
        "the program's databases, which it names itself below the application folder",
    ("platform/dao/sqliterowset/sqlite_rowset.cpp", "SQLite writing a path", 1): "a database opened for reading only",
    ("platform/grvocx/layer_file.cpp", "an open for writing", 1):
        "a layer's own table edited in place once its records are kept beside it, so that an "
        "edit cut short is made again whole (the program's data, no file a user named)",
    ("platform/grvocx/layer_file.cpp", "an emptying open", 1):
        "a layer's own table cut back to its records in place (the program's data)",
    ("platform/grvocx/layer_file.cpp", "a removal of a file", 1): "a layer's own index, made again when it is missing",
    ("platform/grvocx/tools/grvtool.cpp", "a removal of a file", 2):
        "the layer file set the import made itself, when the drawing cannot be read",
    ("libs/cpp/cs/cs_log.cpp", "an open for writing", 1): "the log, appended to line by line (a log is never replaced)",
    ("libs/cpp/cs/framework/file.h", "an emptying open", 1): "the flag's declaration",
    ("libs/cpp/cs/framework/file.cpp", "an emptying open", 4):
        "the framework's file, opened as its caller asks (an archive's own file)",
    ("libs/cpp/cs/framework/file.cpp", "an open for writing", 3):
        "the framework's file, opened as its caller asks (an archive's own file)",
    ("libs/cpp/cs/cs_url_transfer.cpp", "an emptying open", 1):
        "only to fail as the file system does for a path that names no file",
    ("libs/cpp/ruzo_zedu/lib/enterpriseutil.cpp", "an open for writing", 1):
        "a temporary copy made new (mkstemp) in a private folder this object made itself",
    ("libs/cpp/ruzo_zedu/lib/enterpriseutil.cpp", "a removal of a file", 1):
        "the folder of temporary copies this object made itself",
    ("platform/testmain/child_process.cpp", "an open for writing", 1):
        "the output of a test's child process, in the test runner only",
    # Temporary files the program names and makes new.
    ("clients/ui_controls/com/anagrid/excelopener/sheetserver/xlsx_file.cpp", "an open for writing", 1):
        "a new temporary workbook the program names (mkstemps), handed to the desktop",
    ("clients/ui_controls/com/anagrid/excelopener/sheetserver/xlsx_file.cpp", "a workbook written to a path", 1):
        "the temporary workbook the program made just before, no file a user named",
    ("clients/ui_controls/com/anagrid/excelopener/sheetserver/xlsx_file.cpp", "a removal of a file", 1):
        "the temporary workbook the program made, when it could not be written",
    ("clients/ui_controls/com/anagrid/excelopener/sheetserver/sheet_book.cpp", "a removal of a file", 1):
        "the temporary workbook the server made for a paste, when it could not be written",
    ("drawaddons/gravikaux/molvex_ctrl.cpp", "an open for writing", 1):
        "the control's own temporary name, made new (mkstemps)",
    ("drawaddons/gravikaux/molvex_ctrl.cpp", "a removal of a file", 1):
        "the control's own temporary layer files",
    # The build's own steps, writing the build tree.
    ("data/tools/dbbuild.cpp", "SQLite writing a path", 1):
        "a database the build makes beside its output and moves in",
    ("data/tools/dbbuild.cpp", "a move over a file", 1): "a database the build makes beside its output and moves in",
    ("data/tools/dbbuild.cpp", "a removal of a file", 3): "a database the build makes beside its output and moves in",
    ("data/tools/makeimages.cpp", "a picture saved to a path", 1): "the pictures the build makes into the build tree",
    # The program's own data.
    ("tesmocad/core/AppSettings.cpp", "settings saved to a path", 1): "the program's own settings file",
    ("tesmocad/core/BloccoCartella.cpp", "an open for writing", 1): "the lock file of the program's data folder",
    ("tesmocad/core/BloccoCartella.cpp", "a removal of a file", 1): "the lock file of the program's data folder",
    ("tesmocad/core/CopieInterrotte.cpp", "a move over a file", 1): PROGRAM_DATA,
    ("tesmocad/core/CopieInterrotte.cpp", "a removal of a file", 1): PROGRAM_DATA,
    ("tesmocad/core/import/ImportaProgetto.cpp", "a move over a file", 1): PROGRAM_DATA,
    ("tesmocad/core/import/ImportaProgetto.cpp", "a removal of a file", 3): PROGRAM_DATA,
    ("tesmocad/core/layers/CopiaArchivio.cpp", "a move over a file", 1): PROGRAM_DATA,
    ("tesmocad/core/layers/CopiaArchivio.cpp", "a copy over a file", 1): PROGRAM_DATA,
    ("tesmocad/core/layers/CopiaArchivio.cpp", "a removal of a file", 3): PROGRAM_DATA,
    ("tesmocad/drawing/clsGRAVIK.cpp", "a removal of a file", 2): PROGRAM_DATA,
    ("tesmocad/drawing/layer/LayerStore.cpp", "a removal of a file", 1): PROGRAM_DATA,
    ("tesmocad/drawing/layer/SalvataggioDisegno.cpp", "a Qt file opened for writing", 2): PROGRAM_DATA,
    ("tesmocad/drawing/layer/SalvataggioDisegno.cpp", "a move over a file", 1): PROGRAM_DATA,
    ("tesmocad/drawing/layer/SalvataggioDisegno.cpp", "a removal of a file", 5): PROGRAM_DATA,
    ("tesmocad/output/wiring/clsWiring.cpp", "a removal of a file", 1): "the wiring window's own sheet",
}


def sources(folder, source):
    for path in sorted(folder.rglob("*")):
        parts = set(path.relative_to(source).parts)
        if path.is_file() and path.suffix.lower() in SUFFIXES and not {"tests", "testing"} & parts:
            yield path


def uses(source):
    if not source.is_dir():
        raise SystemExit(f"no source folder {source}")
    missing = [folder for folder in FOLDERS if not (source / folder).is_dir()]
    if missing:
        raise SystemExit(f"folders to read are missing: {', '.join(missing)}")
    unknown = [
        entry.name for entry in sorted(source.iterdir())
        if entry.is_dir() and not entry.name.startswith((".", "build")) and entry.name not in FOLDERS
        and entry.name not in LEFT_OUT and any(sources(entry, source))
    ]
    if unknown:
        raise SystemExit(f"folders of sources the scan does not know: {', '.join(unknown)} "
                         "(read them in FOLDERS or say why not in LEFT_OUT)")
    # An allowance names how many lines of its file make that use: a new one beside them is shown
    # with them, to be allowed (the count raised) or written through the writer.
    allowed = {(shown, what): uses for shown, what, uses in ALLOWED}
    found = []
    for folder in FOLDERS:
        for path in sources(source / folder, source):
            shown = path.relative_to(source).as_posix()
            lines = []
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                code = line.split("//", 1)[0]
                if re.match(r"\s*#\s*include\b", code):
                    continue
                lines.extend((what, f"{shown}:{number}: {what}: {line.strip()}")
                             for what, pattern in USES.items() if pattern.search(code))
            made = collections.Counter(what for what, _ in lines)
            for what, text in lines:
                uses = allowed.get((shown, what), 0)
                if made[what] > uses:
                    found.append(text + (f" ({made[what]} lines, {uses} allowed)" if uses else ""))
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
