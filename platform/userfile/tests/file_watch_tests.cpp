// The file watch against writes that pass the writer by, one spelling a row, and against the
// writer's own ways, which it must let pass.
#include "file_watch.h"

#include "userfile/user_file_store.h"
#include "userfile/user_file_writer.h"

#include <gtest/gtest.h>

// GLib's headers name members "signals", which Qt's define away: they come first.
#include <gsf/gsf.h>
#include <libxml/tree.h>
#include <sqlite3.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QSettings>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using userfile::testing::FileWatch;

namespace
{

// A folder holding the user's file `plan.pdf`, and a folder beside it.
class Folders
{
  public:
    // Builds a fresh tree; the target starts non-empty, so truncating rows change its size, and
    // outside/draft serves as the source for copies, renames and links.
    Folders()
    {
        // mkdtemp rewrites the six X's in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/file-watch-XXXXXX";
        top_ = ::mkdtemp(pattern);
        fs::create_directory(folder());
        fs::create_directory(outside());
        std::ofstream(target()) << "the user's plan";
        std::ofstream(outside() / "draft") << "a draft";
    }
    // Removes the whole tree, including anything a row made.
    ~Folders() { fs::remove_all(top_); }
    // Copying is deleted because each copy would remove the same tree when destroyed.
    Folders(const Folders&) = delete;
    Folders& operator=(const Folders&) = delete;
    fs::path folder() const { return top_ / "watched"; }
    fs::path outside() const { return top_ / "outside"; }
    fs::path target() const { return folder() / "plan.pdf"; }

  private:
    fs::path top_;
};

void writeAll(int fd, std::string_view text)
{
    // Being a fatal assertion inside a helper, a failure returns only from writeAll, and the
    // caller goes on to close its descriptor.
    ASSERT_EQ(::write(fd, text.data(), text.size()), ssize_t(text.size()));
}

// Opens or creates the database and runs the statement text; sqlite3_exec runs each statement in
// it in turn, so callers can pass several separated by semicolons.
void sqlite(const std::string& database, const std::string& statement)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK);
    // On failure, sqlite3_errmsg supplies the reason, which is printed with the failed
    // expectation.
    EXPECT_EQ(sqlite3_exec(db, statement.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
}

void paintPage(QPaintDevice& device)
{
    // QPainter begins painting when constructed and ends when destroyed, and a PDF device finishes
    // its file at that end.
    QPainter painter(&device);
    painter.drawText(QPointF(100, 100), QStringLiteral("plan"));
}

struct Bypass {
    const char* spelling;
    // Writes the user's file, or beside it, some way other than through the writer.
    std::function<void(const Folders&)> write;
    // Set only on the direct system call and the other-program rows, which the loop lets pass with
    // nothing but "kernel:" breaches.
    bool pastTheCLibrary = false; // only the kernel's notices can see it
};

const Bypass bypasses[] = {
    {"fopen for writing", [](const Folders& f) { std::fclose(std::fopen(f.target().c_str(), "w")); }},
    {"fopen to update in place",
     [](const Folders& f) {
         // "r+" opens the existing file without truncating it, so fputs overwrites only its first
         // byte.
         FILE* file = std::fopen(f.target().c_str(), "r+");
         std::fputs("x", file);
         std::fclose(file);
     }},
    {"fopen to append", [](const Folders& f) { std::fclose(std::fopen(f.target().c_str(), "a")); }},
    {"freopen",
     [](const Folders& f) {
         FILE* file = std::fopen("/dev/null", "r");
         // freopen reuses the stream opened on /dev/null and reopens it on the target in "w" mode,
         // emptying the file.
         std::fclose(std::freopen(f.target().c_str(), "w", file));
     }},
    {"open emptying", [](const Folders& f) { ::close(::open(f.target().c_str(), O_WRONLY | O_TRUNC)); }},
    {"open to write in place",
     [](const Folders& f) {
         // Without O_TRUNC, writing "x" replaces the first byte and leaves the length unchanged.
         const int fd = ::open(f.target().c_str(), O_RDWR);
         writeAll(fd, "x");
         ::close(fd);
     }},
    {"openat a new file beside",
     [](const Folders& f) {
         // O_EXCL with O_CREAT fails if plan.pdf.new already exists; in a fresh folder it creates
         // the file.
         const int folder = ::open(f.folder().c_str(), O_RDONLY | O_DIRECTORY);
         ::close(::openat(folder, "plan.pdf.new", O_WRONLY | O_CREAT | O_EXCL, 0644));
         ::close(folder);
     }},
    {"creat", [](const Folders& f) { ::close(::creat(f.target().c_str(), 0644)); }},
    {"truncate", [](const Folders& f) { ASSERT_EQ(::truncate(f.target().c_str(), 0), 0); }},
    {"std::ofstream", [](const Folders& f) { std::ofstream(f.target()) << "new"; }},
    {"std::fstream to update",
     [](const Folders& f) { std::fstream(f.target(), std::ios::in | std::ios::out) << "x"; }},
    {"QFile written",
     [](const Folders& f) {
         QFile file(QString::fromStdString(f.target().string()));
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         file.write("new");
     }},
    {"QSaveFile",
     [](const Folders& f) {
         // QSaveFile writes to a temporary file and, on commit, renames it over the target.
         QSaveFile file(QString::fromStdString(f.target().string()));
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         file.write("new");
         ASSERT_TRUE(file.commit());
     }},
    {"QFile::copy after a removal",
     [](const Folders& f) {
         // The target is removed first because QFile::copy does not overwrite an existing file.
         const QString target = QString::fromStdString(f.target().string());
         QFile::remove(target);
         QFile::copy(QString::fromStdString((f.outside() / "draft").string()), target);
     }},
    {"std::filesystem::copy_file over it",
     [](const Folders& f) {
         fs::copy_file(f.outside() / "draft", f.target(), fs::copy_options::overwrite_existing);
     }},
    {"std::filesystem::rename from elsewhere",
     [](const Folders& f) { fs::rename(f.outside() / "draft", f.target()); }},
    {"QFile::rename of a file beside",
     [](const Folders& f) {
         // The file is made outside and copied in, so the rename happens wholly inside the watched
         // folder, giving it the name plan.pdf.made.
         std::ofstream(f.outside() / "made") << "new";
         fs::copy_file(f.outside() / "made", f.folder() / "made");
         QFile::rename(QString::fromStdString((f.folder() / "made").string()),
                       QString::fromStdString((f.folder() / "plan.pdf.made").string()));
     }},
    {"QPdfWriter on the path",
     [](const Folders& f) {
         QPdfWriter pdf(QString::fromStdString(f.target().string()));
         paintPage(pdf);
     }},
    {"QPrinter to a PDF file",
     [](const Folders& f) {
         // PdfFormat sends the printer's output to the named file rather than to a printer.
         QPrinter printer;
         printer.setOutputFormat(QPrinter::PdfFormat);
         printer.setOutputFileName(QString::fromStdString(f.target().string()));
         paintPage(printer);
     }},
    {"QImage::save",
     [](const Folders& f) {
         QImage image(8, 8, QImage::Format_RGB32);
         image.fill(Qt::white);
         // The .png suffix chooses the format, and the file is a new name in the watched folder.
         ASSERT_TRUE(image.save(QString::fromStdString((f.folder() / "plan.png").string())));
     }},
    {"SQLite opening a path",
     [](const Folders& f) { sqlite((f.folder() / "plan.db").string(), "create table t(x)"); }},
    {"SQLite attaching a path",
     [](const Folders& f) {
         // attach creates plan.db, and the table is made in the attached schema "a", so the write
         // lands in that file.
         sqlite(":memory:", "attach '" + (f.folder() / "plan.db").string() + "' as a; create table a.t(x)");
     }},
    {"SQLite vacuum into a path",
     [](const Folders& f) {
         // vacuum into writes a fresh copy of the in-memory database to plan.db.
         sqlite(":memory:", "create table t(x); vacuum into '" + (f.folder() / "plan.db").string() + "'");
     }},
    {"libxml2 saving a document",
     [](const Folders& f) {
         xmlDocPtr document = xmlNewDoc(BAD_CAST "1.0");
         xmlDocSetRootElement(document, xmlNewNode(nullptr, BAD_CAST "plan"));
         // xmlSaveFile returns the number of bytes written, or -1 on failure.
         EXPECT_GT(xmlSaveFile(f.target().c_str(), document), 0);
         xmlFreeDoc(document);
     }},
    {"libgsf's output on a path",
     [](const Folders& f) {
         // gsf_output_stdio_new returns null when the path cannot be opened; the error argument is
         // left null.
         GsfOutput* output = gsf_output_stdio_new(f.target().c_str(), nullptr);
         ASSERT_NE(output, nullptr);
         gsf_output_write(output, 3, reinterpret_cast<const guint8*>("new"));
         gsf_output_close(output);
         g_object_unref(output);
     }},
    {"QSettings saved",
     [](const Folders& f) {
         QSettings settings(QString::fromStdString((f.folder() / "plan.ini").string()), QSettings::IniFormat);
         settings.setValue(QStringLiteral("scale"), 100);
         // sync writes the settings now rather than when the object is destroyed.
         settings.sync();
     }},
    {"a hard link onto a name",
     [](const Folders& f) {
         // The hard link gives the draft's inode a second name inside the folder; no file's bytes
         // are written.
         ASSERT_EQ(::link((f.outside() / "draft").c_str(), (f.folder() / "linked").c_str()), 0);
     }},
    {"a symbolic link onto a name",
     [](const Folders& f) {
         ASSERT_EQ(::symlink((f.outside() / "draft").c_str(), (f.folder() / "linked").c_str()), 0);
     }},
    {"the file removed before the writer writes it",
     [](const Folders& f) {
         ::unlink(f.target().c_str());
         // The writer's own write comes after an unlink it did not make, so the row still counts
         // as a bypass.
         userfile::WriteUserFile(f.target(), "new", 3);
     }},
    {"the file moved aside before the writer writes it",
     [](const Folders& f) {
         // The old bytes remain under plan.pdf~, and the writer then makes plan.pdf anew.
         fs::rename(f.target(), f.folder() / "plan.pdf~");
         userfile::WriteUserFile(f.target(), "new", 3);
     }},
    {"a system call made directly",
     [](const Folders& f) {
         // syscall skips the C library's open wrapper entirely; with AT_FDCWD the path resolves as
         // open would resolve it.
         const int fd = int(::syscall(SYS_openat, AT_FDCWD, f.target().c_str(), O_WRONLY | O_TRUNC, 0));
         ASSERT_GE(fd, 0);
         ::close(fd);
     },
     true},
    {"another program",
     [](const Folders& f) {
         // The path is single-quoted so a space in it would not split the shell's redirection
         // target; the write happens in /bin/sh, not in the test.
         const std::string command = "echo new > '" + f.target().string() + "'";
         const char* arguments[] = {"/bin/sh", "-c", command.c_str(), nullptr};
         pid_t child = 0;
         // The child gets the test's environment through environ, and waitpid makes the write
         // finish before the breaches are read.
         ASSERT_EQ(::posix_spawn(&child, "/bin/sh", nullptr, nullptr, const_cast<char**>(arguments), environ),
                   0);
         int status = 0;
         ::waitpid(child, &status, 0);
     },
     true},
    {"mkstemp beside, moved over the file",
     [](const Folders& f) {
         // mkstemp fills in the X's and creates the file; its descriptor is closed at once, and
         // rename then replaces the target with it.
         std::string made = (f.folder() / "plan.pdf.XXXXXX").string();
         ::close(::mkstemp(made.data()));
         ::rename(made.c_str(), f.target().c_str());
     }},
    {"an unnamed file linked in",
     [](const Folders& f) {
         // O_TMPFILE on a folder makes a file with no name inside it; linkat with an empty path
         // and AT_EMPTY_PATH then names it plan.new.
         const int fd = ::open(f.folder().c_str(), O_TMPFILE | O_WRONLY, 0644);
         ASSERT_GE(fd, 0);
         writeAll(fd, "new");
         ASSERT_EQ(::linkat(fd, "", AT_FDCWD, (f.folder() / "plan.new").c_str(), AT_EMPTY_PATH), 0);
         ::close(fd);
     }},
    {"a name of the writer's partials made by hand",
     [](const Folders& f) {
         // The name comes from the writer's own PartialName helper, so only the hand that writes
         // it and moves it over the target differs from the writer's way.
         const fs::path partial = f.folder() / userfile::testing::PartialName(3);
         std::ofstream(partial) << "new";
         fs::rename(partial, f.target());
     }},
    {"memory mapped and written",
     [](const Folders& f) {
         const int fd = ::open(f.target().c_str(), O_RDWR);
         // MAP_SHARED carries the store into the file; the four mapped bytes lie within the
         // target's text, and no write call is ever made.
         void* bytes = ::mmap(nullptr, 4, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
         ASSERT_NE(bytes, MAP_FAILED);
         static_cast<char*>(bytes)[0] = 'X';
         ::munmap(bytes, 4);
         ::close(fd);
     }},
    {"renameat2 exchanging two files",
     [](const Folders& f) {
         std::ofstream(f.outside() / "swap") << "new";
         fs::copy_file(f.outside() / "swap", f.folder() / "swap");
         ::renameat2(AT_FDCWD, (f.folder() / "swap").c_str(), AT_FDCWD, f.target().c_str(), RENAME_EXCHANGE);
     }},
};

// A descriptor the program had open for writing before the write began, used during it.
TEST(FileWatch, AWriteThroughADescriptorOpenedBeforeIsSeen)
{
    Folders f;
    // The descriptor is opened before the watch is built, so only the write itself happens under
    // the watch.
    const int fd = ::open(f.target().c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    FileWatch watch(f.folder());
    writeAll(fd, "x");
    ::close(fd);
    EXPECT_FALSE(watch.Breaches().empty());
}

TEST(FileWatch, EveryWayOfWritingPastTheWriterIsSeen)
{
    // Guards the table's size, so rows lost from it make the test fail.
    EXPECT_GE(std::size(bypasses), 20u);
    for (const Bypass& bypass : bypasses) {
        // A fresh tree for each row, since rows remove, rename and replace the target.
        Folders f;
        FileWatch watch(f.folder());
        bypass.write(f);
        const std::vector<std::string> breaches = watch.Breaches();
        // What reaches the kernel through the C library is seen at the call, which names it.
        const bool atACall = std::any_of(breaches.begin(), breaches.end(), [](const std::string& breach) {
            // Breaches whose text starts with "kernel:" come from kernel notices; any other counts
            // as seen at a call.
            return !breach.starts_with("kernel:");
        });
        EXPECT_FALSE(breaches.empty()) << bypass.spelling;
        // Only rows flagged pastTheCLibrary may be seen through kernel notices alone.
        EXPECT_TRUE(atACall || bypass.pastTheCLibrary) << bypass.spelling;
    }
}

// A write forked off the test is seen as well: the property runs its writes so.
TEST(FileWatch, AWriteInAForkedChildIsSeen)
{
    Folders f;
    FileWatch watch(f.folder());
    const pid_t child = ::fork();
    if (child == 0) {
        // The child leaves through _exit, so it never returns into the test body, where it would
        // run the rest of the test and remove the folders when f is destroyed.
        std::ofstream(f.target()) << "new";
        ::_exit(0);
    }
    int status = 0;
    // waitpid returns the child's pid once the child has ended, so its write is complete before
    // the breaches are read.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::vector<std::string> breaches = watch.Breaches();
    ASSERT_FALSE(breaches.empty());
    EXPECT_NE(breaches[0].find("plan.pdf opened for writing"), std::string::npos) << breaches[0];
}

// Runs the write program under the watch; its exit status, or -1 when killed.
int runProgram(const char* how, const fs::path& target, const char* text)
{
    // USER_FILE_WRITE_PROGRAM is the program's path, given as a macro; how chooses its mode,
    // "writer" or "in-place", as the calls below use.
    return userfile::testing::RunProgram({USER_FILE_WRITE_PROGRAM, how, target.string(), text});
}

// A program started with the watch's environment is watched as the test is: its writer passes,
// its write in place is seen at its call, and it is killed at the writer's step the test names.
TEST(FileWatch, AProgramStartedUnderTheWatchIsWatchedAsTheTestIs)
{
    Folders f;
    {
        // The three blocks share f, so each block's file contents carry into the next.
        FileWatch watch(f.folder());
        ASSERT_EQ(runProgram("writer", f.target(), "new"), 0);
        EXPECT_TRUE(watch.Breaches().empty());
        std::ifstream in(f.target());
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
    }
    {
        FileWatch watch(f.folder());
        ASSERT_EQ(runProgram("in-place", f.target(), "in place"), 0);
        const std::vector<std::string> breaches = watch.Breaches();
        ASSERT_FALSE(breaches.empty());
        EXPECT_EQ(breaches[0], "fopen64: plan.pdf opened for writing");
    }
    {
        // With the kill at "synced", the test expects the program to end at -1, no breach, and the
        // file still holding the second block's "in place".
        FileWatch watch(f.folder());
        watch.KillAt("synced");
        EXPECT_EQ(runProgram("writer", f.target(), "killed"), -1);
        EXPECT_TRUE(watch.Breaches().empty());
        std::ifstream in(f.target());
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "in place");
    }
}

// The program's own stores in the folder, declared by their owners, are written in place and
// pass: a database with its journal, settings saved over themselves. The same undeclared do not.
TEST(FileWatch, DeclaredStoresPassAndUndeclaredOnesAreSeen)
{
    // Runs the same writes twice, declared and then undeclared, each time in a fresh tree.
    for (const bool declared : {true, false}) {
        SCOPED_TRACE(declared ? "declared" : "undeclared");
        Folders f;
        // The stores are declared before the watch is built.
        if (declared)
            for (const char* store : {"plan.db", "plan.ini"})
                userfile::DeclareStore(f.folder() / store);
        FileWatch watch(f.folder());
        sqlite((f.folder() / "plan.db").string(), "create table t(x); insert into t values (1)");
        QSettings settings(QString::fromStdString((f.folder() / "plan.ini").string()), QSettings::IniFormat);
        settings.setValue(QStringLiteral("scale"), 100);
        settings.sync();
        const std::vector<std::string> breaches = watch.Breaches();
        std::string text;
        for (const std::string& breach : breaches)
            text += "\n" + breach;
        // The breaches are expected to be empty exactly when the stores were declared; the joined
        // text shows them otherwise.
        EXPECT_EQ(breaches.empty(), declared) << text;
    }
}

struct Way {
    const char* what;
    std::function<void(const Folders&)> write;
};

const Way writersWays[] = {
    {"a file replaced", [](const Folders& f) { userfile::WriteUserFile(f.target(), "new", 3); }},
    {"a new file", [](const Folders& f) { userfile::WriteUserFile(f.folder() / "new.pdf", "new", 3); }},
    {"a write given up", [](const Folders& f) { userfile::UserFileWriter(f.target()).Write("new", 3); }},
    {"two writes at once",
     [](const Folders& f) {
         // The first writer stays open while a whole second write completes, and only then writes
         // and commits.
         userfile::UserFileWriter first(f.target());
         userfile::WriteUserFile(f.folder() / "other.pdf", "other", 5);
         first.Write("new", 3);
         first.Commit();
     }},
};

// Each with a killed writer's partial in the folder, which the write removes on the way.
TEST(FileWatch, TheWritersOwnWaysPass)
{
    for (const Way& way : writersWays) {
        Folders f;
        // The partial is made before the watch exists, so its creation happens outside what the
        // watch is asked about.
        std::ofstream(f.folder() / userfile::testing::PartialName(0)) << "killed";
        FileWatch watch(f.folder());
        way.write(f);
        const std::vector<std::string> breaches = watch.Breaches();
        std::string text;
        for (const std::string& breach : breaches)
            text += "\n" + breach;
        EXPECT_TRUE(breaches.empty()) << way.what << text;
    }
}

} // namespace
