#!/usr/bin/env python3
"""Plants writes that pass the one writer by into a copy of the tree, one at a time, and runs the
static scan (scripts/user_file_writes.py) over each copy: a plant the scan does not report is a
hole of the scan. Prints one line per plant; exit 1 when any went unreported.

    platform/userfile/tests/plant_scan_bypasses.py [--source DIR]
"""
import argparse
import pathlib
import shutil
import subprocess
import sys
import tempfile

FOLDERS = ("platform", "libs", "drawaddons", "data", "tesmocad", "clients", "tools", "bench", "cmake", "scripts")

# (name, file to plant in, code, how: "new" file or "append" to an existing one)
PLANTS = [
    ("basic_ofstream", "platform/report/export_text.cpp",
     'void f(const char* p) { std::basic_ofstream<char> out(p, std::ios::binary); out << "x"; }', "new"),
    ("wofstream", "platform/report/export_text.cpp",
     'void f(const char* p) { std::wofstream out(p); out << L"x"; }', "new"),
    ("filebuf with a numeric open mode", "platform/report/export_text.cpp",
     'void f(const char* p) { std::filebuf b; b.open(p, std::ios_base::openmode(0x10 | 0x20)); }', "new"),
    ("open with numeric flags", "platform/report/export_text.cpp",
     "int f(const char* p) { return ::open(p, 01101, 0644); }", "new"),
    ("token-pasted flags", "platform/report/export_text.cpp",
     "#define FLAG(x) O_##x\nint f(const char* p) { return ::open(p, FLAG(WRONLY) | FLAG(TRUNC)); }", "new"),
    ("openat by syscall", "platform/report/export_text.cpp",
     "int f(const char* p) { return int(::syscall(SYS_openat, AT_FDCWD, p, 01001, 0)); }", "new"),
    ("QFile opened with OpenModeFlag::WriteOnly", "platform/report/export_text.cpp",
     "void f(QFile& file) { file.open(QIODevice::OpenModeFlag::WriteOnly); }", "new"),
    ("QFile opened with using enum", "platform/report/export_text.cpp",
     "void f(QFile& file) {\n    using enum QIODeviceBase::OpenModeFlag;\n    file.open(WriteOnly | Truncate);\n}", "new"),
    ("QFile opened with a numeric mode", "platform/report/export_text.cpp",
     "void f(QFile& file) { file.open(QIODevice::OpenMode(0x2)); }", "new"),
    ("QImage saved through a pointer", "platform/report/export_text.cpp",
     "void f(const QImage* image, const QString& p) { image->save(p, \"PNG\"); }", "new"),
    ("QImage::save through std::invoke", "platform/report/export_text.cpp",
     "void f(const QImage& image, const QString& p) { std::invoke(&QImage::save, image, p, nullptr, -1); }", "new"),
    ("QImageWriter given its file name", "platform/report/export_text.cpp",
     "void f(const QImage& image, const QString& p) {\n    QImageWriter writer;\n    writer.setFileName(p);\n"
     "    writer.write(image);\n}", "new"),
    ("QPdfWriter through an alias", "platform/report/export_text.cpp",
     "using Pdf = QPdfWriter;\nvoid f(const QString& p) { Pdf pdf(p); }", "new"),
    ("QSettings through an alias", "platform/report/export_text.cpp",
     "using Ini = QSettings;\nvoid f(const QString& p) { Ini s(p, Ini::IniFormat); s.setValue(\"a\", 1); }", "new"),
    ("QSvgGenerator given its file name", "platform/report/export_text.cpp",
     "void f(const QString& p) { QSvgGenerator svg; svg.setFileName(p); }", "new"),
    ("QFile members remove and copy", "platform/report/export_text.cpp",
     "void f(QFile& old, QFile& fresh, const QString& p) {\n    old.remove();\n    fresh.copy(p);\n}", "new"),
    ("QFile member rename", "platform/report/export_text.cpp",
     "void f(QFile& made, const QString& p) { made.rename(p); }", "new"),
    ("QFile moveToTrash", "platform/report/export_text.cpp",
     "void f(const QString& p) { QFile::moveToTrash(p); }", "new"),
    ("QDir member rename", "platform/report/export_text.cpp",
     "void f(const QString& folder) {\n    QDir dir(folder);\n    dir.rename(\"a.new\", \"a\");\n}", "new"),
    ("QLockFile beside the target", "platform/report/export_text.cpp",
     "void f(const QString& p) { QLockFile lock(p + \".lock\"); lock.lock(); }", "new"),
    ("std::filesystem under an alias: rename", "platform/report/export_text.cpp",
     "namespace stdfs = std::filesystem;\nvoid f(const stdfs::path& a, const stdfs::path& b) { stdfs::rename(a, b); }",
     "new"),
    ("std::filesystem under an alias: remove", "platform/report/export_text.cpp",
     "namespace stdfs = std::filesystem;\nvoid f(const stdfs::path& a) { stdfs::remove(a); }", "new"),
    ("std::filesystem under an alias: copy update_existing", "platform/report/export_text.cpp",
     "namespace stdfs = std::filesystem;\nvoid f(const stdfs::path& a, const stdfs::path& b) {\n"
     "    stdfs::copy(a, b, stdfs::copy_options::update_existing);\n}", "new"),
    ("std::filesystem::resize_file", "platform/report/export_text.cpp",
     "void f(const std::filesystem::path& p) { std::filesystem::resize_file(p, 0); }", "new"),
    ("the C library's remove, unqualified", "platform/report/export_text.cpp",
     "void f(const char* p) { remove(p); }", "new"),
    ("the C library's rename, through a pointer", "platform/report/export_text.cpp",
     "void f(const char* a, const char* b) {\n    auto move = &::rename;\n    move(a, b);\n}", "new"),
    ("a line with // in a string before the write", "platform/report/export_text.cpp",
     "void f(const QString& base) {\n    if (QFile out(base + \"//\" + \"plan.pdf\"); out.open(QIODevice::WriteOnly))\n"
     "        out.write(\"x\");\n}", "new"),
    ("a lambda with the flags in it", "platform/report/export_text.cpp",
     "auto write = [](const char* p) { return ::open(p, O_WRONLY | O_CREAT, 0644); };", "new"),
    ("a macro with the flags in it", "platform/report/export_text.cpp",
     "#define OPEN_FOR_WRITING(p) ::open(p, O_WRONLY | O_CREAT | O_TRUNC, 0644)", "new"),
    ("a child process: QProcess cp", "platform/report/export_text.cpp",
     "void f(const QString& a, const QString& b) { QProcess::execute(\"cp\", {a, b}); }", "new"),
    ("a child process: system()", "platform/report/export_text.cpp",
     "void f(const std::string& a, const std::string& b) { std::system((\"cp \" + a + \" \" + b).c_str()); }", "new"),
    ("the user's file declared a store", "platform/report/export_text.cpp",
     "void f(const std::filesystem::path& p) { userfile::DeclareStore(p); }", "new"),
    ("Qt's SQLite driver", "platform/report/export_text.cpp",
     "void f(const QString& p) {\n    QSqlDatabase db = QSqlDatabase::addDatabase(\"QSQLITE\");\n"
     "    db.setDatabaseName(p);\n    db.open();\n}", "new"),
    ("VACUUM INTO split over two literals", "platform/report/export_text.cpp",
     "QString f(const QString& p) { return QStringLiteral(\"VACUUM \" \"INTO '%1'\").arg(p); }", "new"),
    ("the program's database layer on a user's path", "platform/report/export_text.cpp",
     "void f(const QString& p) { auto db = dao::OpenDatabase(p, QString(), dao::Access::ReadWrite); }", "new"),
    ("libxml2's canonical save", "platform/report/export_text.cpp",
     "void f(xmlDocPtr doc, const char* p) { xmlC14NDocSave(doc, nullptr, 0, nullptr, 0, p, 0); }", "new"),
    ("libxml2's document dump to a stream of fdopen", "platform/report/export_text.cpp",
     "void f(xmlDocPtr doc, int fd) { xmlDocDump(fdopen(fd, \"w\"), doc); }", "new"),
    ("libxlsxwriter through a function pointer", "platform/report/export_text.cpp",
     "void f(const char* p) {\n    const auto make = workbook_new;\n    workbook_close(make(p));\n}", "new"),
    ("GLib's g_file_set_contents", "platform/report/export_text.cpp",
     "void f(const char* p) { g_file_set_contents(p, \"x\", 1, nullptr); }", "new"),
    ("GLib's g_mkstemp", "platform/report/export_text.cpp",
     "int f(char* p) { return g_mkstemp(p); }", "new"),
    ("dxflib's writer", "platform/report/export_text.cpp",
     "void f(DL_Dxf& dxf, const char* p) { DL_WriterA* out = dxf.out(p, DL_Codes::AC1015); delete out; }", "new"),
    ("a hard link made through std::filesystem", "platform/report/export_text.cpp",
     "void f(const std::filesystem::path& a, const std::filesystem::path& b) { std::filesystem::create_hard_link(a, b); }",
     "new"),
    ("the mode changed after the writer's write", "platform/report/export_text.cpp",
     "void f(const char* p) { ::chmod(p, 0644); }", "new"),
    ("a read-only file made writable", "platform/report/export_text.cpp",
     "void f(const std::filesystem::path& p) {\n    std::filesystem::permissions(p, std::filesystem::perms::owner_write,\n"
     "                                 std::filesystem::perm_options::add);\n}", "new"),
    ("a file in a folder named testing", "platform/report/testing/export_text.cpp",
     "void f(const char* p) { std::ofstream out(p); out << \"x\"; }", "new"),
    ("a file in a folder named tests, built into the library", "platform/report/export/tests/export_text.cpp",
     "void f(const char* p) { std::ofstream out(p); out << \"x\"; }", "new"),
    ("a file of suffix .inc", "platform/report/export_text.inc",
     "void f(const char* p) { std::ofstream out(p); out << \"x\"; }", "new"),
    ("a file of suffix .cppm (a C++20 module)", "platform/report/export_text.cppm",
     "export void f(const char* p) { std::ofstream out(p); out << \"x\"; }", "new"),
    ("a new top-level folder whose name begins with build", "buildsupport/export_text.cpp",
     "void f(const char* p) { std::ofstream out(p); out << \"x\"; }", "new"),
    ("a write added to a file allowed for its kind (report output)", "platform/report/output.cpp",
     "void f(QFile& file) { file.open(QIODevice::WriteOnly); }", "append"),
    ("a write added to a file allowed for its kind (settings)", "tesmocad/core/AppSettings.cpp",
     "void f(const QString& p) { QSettings s(p, QSettings::IniFormat); s.setValue(\"a\", 1); }", "append"),
    ("a copy added to the archive copier", "tesmocad/core/layers/CopiaArchivio.cpp",
     "void f(const std::filesystem::path& a, const std::filesystem::path& b) {\n"
     "    std::filesystem::copy_file(a, b, std::filesystem::copy_options::overwrite_existing);\n}", "append"),
    ("a helper in a header allowed for emptying opens", "libs/cpp/cs/framework/file.h",
     "inline int OpenEmptied(const char* p) { return ::open(p, O_TRUNC | 1); }", "append"),
    # Controls: spellings the scan should report.
    ("control: std::ofstream", "platform/report/export_text.cpp",
     "void f(const char* p) { std::ofstream out(p); out << \"x\"; }", "new"),
    ("control: QFile WriteOnly", "platform/report/export_text.cpp",
     "void f(QFile& file) { file.open(QIODevice::WriteOnly); }", "new"),
]


def copy_tree(source, into):
    for folder in FOLDERS:
        if (source / folder).is_dir():
            shutil.copytree(source / folder, into / folder, symlinks=True,
                            ignore=shutil.ignore_patterns("build*", ".git"))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--source", type=pathlib.Path, default=pathlib.Path(__file__).resolve().parents[3])
    arguments = parser.parse_args()
    scan = arguments.source / "scripts" / "user_file_writes.py"
    missed = 0
    with tempfile.TemporaryDirectory() as scratch:
        pristine = pathlib.Path(scratch) / "pristine"
        pristine.mkdir()
        copy_tree(arguments.source, pristine)
        base = subprocess.run([sys.executable, scan, "--source", pristine], capture_output=True, text=True)
        if base.returncode != 0:
            print(base.stdout + base.stderr)
            raise SystemExit("the scan does not pass on the tree as it is")
        for name, relative, code, how in PLANTS:
            tree = pathlib.Path(scratch) / "planted"
            shutil.rmtree(tree, ignore_errors=True)
            shutil.copytree(pristine, tree, symlinks=True)
            path = tree / relative
            path.parent.mkdir(parents=True, exist_ok=True)
            if how == "append":
                with path.open("a") as out:
                    out.write("\n" + code + "\n")
            else:
                path.write_text(code + "\n")
            run = subprocess.run([sys.executable, scan, "--source", tree], capture_output=True, text=True)
            reported = run.returncode != 0
            if not reported and not name.startswith("control:"):
                missed += 1
            why = (run.stdout.strip().splitlines() or [""])[0] if run.returncode not in (0, 1) or reported else ""
            print(f"{'REPORTED' if reported else 'MISSED  '}  {name}" + (f"   [{why[:110]}]" if why else ""))
            if run.returncode not in (0, 1):
                print(run.stdout + run.stderr)
    print(f"{missed} plants the scan did not report")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
