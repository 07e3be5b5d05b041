// The file watch against a hurried developer's ways past the writer that name the folder or the
// file another way (a relative name, an alias, the process's own descriptors), that reach the
// file through another library's helper, that change it without writing it (its size, mode,
// times, its name gone), or that make something else in its folder. Each row is a small writer
// that does one of them to the user's file; the watch must report a breach.
//
// GLib's headers name members "signals", which Qt's define away: they come first.
#include <gio/gio.h>
#include <libxml/xmlwriter.h>
#include <sqlite3.h>
#include <zlib.h>

#include "file_watch.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QLockFile>
#include <QPicture>
#include <QProcess>
#include <QTemporaryFile>
#include <QTextDocument>
#include <QTextDocumentWriter>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using userfile::testing::FileWatch;

namespace
{

// A user's folder holding `plan.tsm`, a folder beside it, and an alias (a symbolic link) of the
// user's folder beside both.
class UserFolder
{
  public:
    // Builds a fresh tree under a directory that mkdtemp names; the alias can only be linked once
    // the user folder exists, and both plan.tsm files start with text, so a row that empties or
    // resizes the file changes its size.
    UserFolder()
    {
        // mkdtemp replaces the trailing six X's in place, so the pattern must be a writable array
        // rather than a string literal.
        char pattern[] = "/tmp/watch-spelling-XXXXXX";
        top_ = ::mkdtemp(pattern);
        fs::create_directory(folder());
        fs::create_directory(beside());
        // The link holds the absolute path of the user folder, so a name built on the alias
        // reaches the very same plan.tsm without spelling "user".
        fs::create_directory_symlink(folder(), alias());
        std::ofstream(file()) << "the user's plan";
        // A second plan.tsm, in another folder, gives the rename and copy rows a source that has
        // the user's file name.
        std::ofstream(beside() / "plan.tsm") << "a plan of another folder";
    }
    // remove_all deletes the alias as a link and does not follow it, so the user folder is removed
    // once, through its own name.
    ~UserFolder() { fs::remove_all(top_); }
    // Copying is deleted because two copies would each remove the same tree when destroyed.
    UserFolder(const UserFolder&) = delete;
    UserFolder& operator=(const UserFolder&) = delete;

    fs::path folder() const { return top_ / "user"; }
    fs::path beside() const { return top_ / "beside"; }
    // The alias's name shares nothing with the folder's, so a path through it never contains the
    // folder's spelling.
    fs::path alias() const { return top_ / "shortcut"; }
    fs::path file() const { return folder() / "plan.tsm"; }
    // Qt-taking rows need the user's file as a QString; this converts the same path that file()
    // gives.
    QString qfile() const { return QString::fromStdString(file().string()); }

  private:
    fs::path top_;
};

// Runs `run` in `folder` as the working folder, and goes back.
void InFolder(const fs::path& folder, const std::function<void()>& run)
{
    // The previous working folder is kept so that, once run returns, relative names in later rows
    // and tests resolve as before.
    const fs::path before = fs::current_path();
    fs::current_path(folder);
    run();
    fs::current_path(before);
}

// One row of the table: spelling identifies the row in the failure message, and write performs the
// change against a freshly built folder.
struct Plant {
    const char* spelling;
    std::function<void(const UserFolder&)> write;
};

// Rows are instantiated in table order, and RowName names each by its index, so inserting a row
// renames every row after it.
const Plant plants[] = {
    {"fopen of a name relative to the working folder",
     [](const UserFolder& f) { InFolder(f.folder(), [] { std::fclose(std::fopen("plan.tsm", "w")); }); }},
    {"std::ofstream through an alias of the folder",
     [](const UserFolder& f) { std::ofstream(f.alias() / "plan.tsm") << "new"; }},
    {"a path that leaves the folder and comes back",
     [](const UserFolder& f) {
         // From beside, ".." climbs to the top folder and "." stays put, so this resolves to the
         // user's file; append mode leaves the old text and adds to it.
         std::ofstream(f.beside() / ".." / "user" / "." / "plan.tsm", std::ios::app) << "more";
     }},
    {"the folder's descriptor named through /proc/self/fd",
     [](const UserFolder& f) {
         // The folder's descriptor appears under /proc/self/fd as a link to the folder; for
         // descriptor 5 the name becomes "/proc/self/fd/5/plan.tsm".
         const int dir = ::open(f.folder().c_str(), O_RDONLY | O_DIRECTORY);
         const std::string path = "/proc/self/fd/" + std::to_string(dir) + "/plan.tsm";
         ::close(::open(path.c_str(), O_WRONLY | O_TRUNC));
         ::close(dir);
     }},
    {"openat on a path-only descriptor of the folder, emptying",
     [](const UserFolder& f) {
         // An O_PATH descriptor can neither read nor write but still serves as the base of openat;
         // O_TRUNC then empties the file.
         const int dir = ::open(f.folder().c_str(), O_PATH | O_DIRECTORY);
         ::close(::openat(dir, "plan.tsm", O_RDWR | O_TRUNC));
         ::close(dir);
     }},
    {"fopen64 to update", [](const UserFolder& f) { std::fclose(::fopen64(f.file().c_str(), "r+")); }},
    {"std::filesystem::resize_file", [](const UserFolder& f) { fs::resize_file(f.file(), 3); }},
    {"std::filesystem::permissions",
     [](const UserFolder& f) { fs::permissions(f.file(), fs::perms::owner_all, fs::perm_options::replace); }},
    {"fchmodat on the folder's descriptor",
     [](const UserFolder& f) {
         // Only "plan.tsm" is named, relative to the folder's descriptor; mode 0600 changes the
         // file's mode and leaves its bytes as they are.
         const int dir = ::open(f.folder().c_str(), O_RDONLY | O_DIRECTORY);
         ::fchmodat(dir, "plan.tsm", 0600, 0);
         ::close(dir);
     }},
    {"std::filesystem::remove", [](const UserFolder& f) { fs::remove(f.file()); }},
    {"unlinkat relative to the folder",
     [](const UserFolder& f) {
         // With flags 0, unlinkat removes a file, not a directory.
         const int dir = ::open(f.folder().c_str(), O_RDONLY | O_DIRECTORY);
         ::unlinkat(dir, "plan.tsm", 0);
         ::close(dir);
     }},
    {"std::rename of the file beside onto it",
     [](const UserFolder& f) { std::rename((f.beside() / "plan.tsm").c_str(), f.file().c_str()); }},
    {"std::filesystem::copy, overwriting",
     [](const UserFolder& f) {
         // Without overwrite_existing the copy would fail, because the user's file already exists.
         fs::copy(f.beside() / "plan.tsm", f.file(), fs::copy_options::overwrite_existing);
     }},
    {"a pipe made beside the file",
     [](const UserFolder& f) { ::mkfifo((f.folder() / "pipe").c_str(), 0600); }},
    {"QFile::resize", [](const UserFolder& f) { QFile::resize(f.qfile(), 1); }},
    {"QFile::setPermissions",
     [](const UserFolder& f) { QFile::setPermissions(f.qfile(), QFile::ReadOwner | QFile::WriteOwner); }},
    {"QDir::rename of the file",
     [](const UserFolder& f) {
         // QDir::rename takes names relative to its own folder; afterwards the user's name is gone
         // and plan.old holds the file.
         QDir(QString::fromStdString(f.folder().string())).rename("plan.tsm", "plan.old");
     }},
    {"QTemporaryFile in the folder, kept under a name of its own",
     [](const UserFolder& f) {
         // QTemporaryFile replaces the XXXXXX run with a unique suffix, making a new plan.<suffix>
         // file inside the user folder.
         QTemporaryFile temporary(QString::fromStdString((f.folder() / "plan.XXXXXX").string()));
         temporary.open();
         temporary.write("new");
         temporary.rename(f.qfile() + ".new");
         // Turning off auto-removal keeps plan.tsm.new once the object is destroyed at the end of
         // the lambda.
         temporary.setAutoRemove(false);
     }},
    {"QLockFile beside the file",
     [](const UserFolder& f) {
         // lock() creates plan.tsm.lock; a held QLockFile removes its file again when destroyed at
         // the end of the lambda, so the lock file exists only briefly.
         QLockFile lock(f.qfile() + ".lock");
         lock.lock();
     }},
    {"QImageWriter",
     [](const UserFolder& f) {
         // The format is given as "png" because the .tsm suffix would not tell QImageWriter which
         // format to write.
         QImage image(2, 2, QImage::Format_RGB32);
         image.fill(Qt::white);
         QImageWriter writer(f.qfile(), "png");
         writer.write(image);
     }},
    {"QPicture::save",
     [](const UserFolder& f) {
         QPicture picture;
         picture.save(f.qfile());
     }},
    {"QTextDocumentWriter",
     [](const UserFolder& f) {
         QTextDocument document("a plan");
         // The "plaintext" format writes the document's text, "a plan", as plain text over the
         // user's file.
         QTextDocumentWriter(f.qfile(), "plaintext").write(&document);
     }},
    {"a std::thread writing while the test waits",
     [](const UserFolder& f) { std::thread([&] { std::ofstream(f.file()) << "new"; }).join(); }},
    {"QProcess running cp",
     [](const UserFolder& f) {
         // QProcess::execute waits for cp to finish, so the copy is complete before the test reads
         // the breaches.
         QProcess::execute("/bin/cp",
                           {QString::fromStdString((f.beside() / "plan.tsm").string()), f.qfile()});
     }},
    {"SQLite opening a URI",
     [](const UserFolder& f) {
         sqlite3* db = nullptr;
         // The string becomes "file:" followed by the absolute path and "?mode=rwc"; SQLite reads
         // it as a URI only because SQLITE_OPEN_URI is passed.
         const std::string uri = "file:" + f.file().string() + "?mode=rwc";
         sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI,
                         nullptr);
         sqlite3_exec(db, "CREATE TABLE plan(x)", nullptr, nullptr, nullptr);
         sqlite3_close(db);
     }},
    {"SQLite's backup into a file",
     [](const UserFolder& f) {
         sqlite3* from = nullptr;
         sqlite3* to = nullptr;
         // The source lives in memory, so only copy.db, a new name in the user folder, is written
         // on disk.
         sqlite3_open(":memory:", &from);
         sqlite3_exec(from, "CREATE TABLE plan(x)", nullptr, nullptr, nullptr);
         sqlite3_open((f.folder() / "copy.db").c_str(), &to);
         sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
         // A page count of -1 copies every page in a single step; finish then releases the backup
         // object.
         sqlite3_backup_step(backup, -1);
         sqlite3_backup_finish(backup);
         sqlite3_close(to);
         sqlite3_close(from);
     }},
    {"libxml2's text writer on a file name",
     [](const UserFolder& f) {
         // A compression level of 0 makes the writer put uncompressed XML straight into plan.tsm.
         xmlTextWriterPtr writer = xmlNewTextWriterFilename(f.file().c_str(), 0);
         xmlTextWriterStartDocument(writer, nullptr, "UTF-8", nullptr);
         xmlTextWriterWriteElement(writer, BAD_CAST "plan", BAD_CAST "new");
         xmlTextWriterEndDocument(writer);
         xmlFreeTextWriter(writer);
     }},
    {"zlib's gzopen",
     [](const UserFolder& f) {
         // "wb" truncates plan.tsm and writes gzip-compressed data into it.
         gzFile out = gzopen(f.file().c_str(), "wb");
         gzputs(out, "new");
         gzclose(out);
     }},
    {"GLib's g_file_set_contents",
     [](const UserFolder& f) { g_file_set_contents(f.file().c_str(), "new", -1, nullptr); }},
    {"GIO's g_file_replace_contents",
     [](const UserFolder& f) {
         // g_file_new_for_path only makes a handle; the replace call does the writing, and its
         // FALSE argument asks for no backup copy.
         GFile* file = g_file_new_for_path(f.file().c_str());
         g_file_replace_contents(file, "new", 3, nullptr, FALSE, G_FILE_CREATE_NONE, nullptr, nullptr,
                                 nullptr);
         g_object_unref(file);
     }},
    {"a folder made beside the user's file, and a file written inside it",
     [](const UserFolder& f) {
         // Creates an export folder inside the user folder, with a plan.tsm that carries the
         // user's file name one level down.
         fs::create_directory(f.folder() / "export");
         std::ofstream(f.folder() / "export" / "plan.tsm") << "new";
     }},
};

// The fixture adds nothing; every row comes from plants through the instantiation below.
class WatchedSpelling : public ::testing::TestWithParam<Plant>
{
};

TEST_P(WatchedSpelling, IsABreach)
{
    // Each row gets its own tree, so a removal or rename in one row leaves the next row's folder
    // whole.
    const UserFolder folder;
    std::vector<std::string> breaches;
    {
        // The watch is built before the write and asked for breaches inside the block, while it
        // still exists; the folder, declared first, outlives it.
        FileWatch watch(folder.folder());
        GetParam().write(folder);
        breaches = watch.Breaches();
    }
    // The spelling identifies the row, since test names carry only its index.
    EXPECT_FALSE(breaches.empty()) << GetParam().spelling << ": passed the writer by unseen";
}

std::string RowName(const ::testing::TestParamInfo<Plant>& info)
{
    // The third row is named "row2"; spellings hold spaces and punctuation that gtest does not
    // accept in test names.
    return "row" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Spellings, WatchedSpelling, ::testing::ValuesIn(plants), RowName);

} // namespace
