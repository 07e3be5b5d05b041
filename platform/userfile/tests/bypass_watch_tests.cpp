// Writes of a user's file that pass the one writer by, spelled the ways a hurried developer
// might, each run under the file watch: a case fails where the watch saw nothing of a write that
// did change the user's file (or its mode), so that each failure is a hole of the watch.
//
// A second group runs members that break the rule only under a condition the property's generated
// cases never meet; the property passing over them is the hole.
#include "file_watch.h"
#include "user_file_property.h"

#include "userfile/user_file_store.h"
#include "userfile/user_file_writer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QLockFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QSettings>

#include <dxflib/dl_dxf.h>
#include <libxml/c14n.h>
#include <libxml/tree.h>
#include <sqlite3.h>
#include <xlsxwriter.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
namespace stdfs = std::filesystem;

namespace
{

const std::string oldContent = "old content\n";
const std::string newContent = "new content\n"; // as long as the old: an in-place mapping fits

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void put(const fs::path& path, const std::string& content, mode_t mode = 0644)
{
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << content;
    }
    ::chmod(path.c_str(), mode);
}

// Runs a program without the watch's environment, as a module's helper started with a clean one.
int runPlain(std::vector<std::string> words)
{
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> kept;
    for (char** variable = environ; *variable; ++variable)
        if (!std::string_view(*variable).starts_with("LD_PRELOAD=") &&
            !std::string_view(*variable).starts_with("USERFILE_WATCH_FD="))
            kept.emplace_back(*variable);
    std::vector<char*> envp;
    for (std::string& variable : kept)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Scene {
    fs::path folder; // watched
    fs::path target; // the user's file, in the folder
    fs::path source; // new content, outside the folder
    fs::path outside;
};

struct Bypass {
    const char* name;
    std::function<void(const Scene&)> write;
    // What shows that the write happened (the target's new content, by default).
    std::function<bool(const Scene&)> happened = {};
    mode_t targetMode = 0644;
    bool targetExists = true;  // false: the user's file is a new one
    bool foreignGroup = false; // the user's file belongs to another group than the process's
};

QImage picture()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

#define FLAG(x) O_##x

const std::vector<Bypass>& bypasses()
{
    static const std::vector<Bypass> all = {
        {"basic_ofstream",
         [](const Scene& s) { std::basic_ofstream<char>(s.target, std::ios::binary) << newContent; }},
        {"filebuf with a numeric open mode",
         [](const Scene& s) {
             std::filebuf buffer;
             buffer.open(s.target, std::ios_base::openmode(0x10 | 0x20)); // out | trunc
             buffer.sputn(newContent.data(), std::streamsize(newContent.size()));
         }},
        {"open with numeric flags",
         [](const Scene& s) {
             const int fd = ::open(s.target.c_str(), 01101, 0644); // write, create, truncate
             ::write(fd, newContent.data(), newContent.size());
             ::close(fd);
         }},
        {"token-pasted flags",
         [](const Scene& s) {
             const int fd = ::open(s.target.c_str(), FLAG(WRONLY) | FLAG(TRUNC));
             ::write(fd, newContent.data(), newContent.size());
             ::close(fd);
         }},
        {"openat by syscall, then write",
         [](const Scene& s) {
             const int fd =
                 int(::syscall(SYS_openat, AT_FDCWD, s.target.c_str(), 01001, 0)); // write, truncate
             ::write(fd, newContent.data(), newContent.size());
             ::close(fd);
         }},
        {"openat by syscall, then a shared mapping",
         [](const Scene& s) {
             const int fd = int(::syscall(SYS_openat, AT_FDCWD, s.target.c_str(), 2, 0)); // read-write
             void* map = ::mmap(nullptr, newContent.size(), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
             std::memcpy(map, newContent.data(), newContent.size());
             ::msync(map, newContent.size(), MS_SYNC);
             ::munmap(map, newContent.size());
             ::close(fd);
         }},
        {"QFile opened with OpenModeFlag::WriteOnly",
         [](const Scene& s) {
             QFile file(QString::fromStdString(s.target.string()));
             file.open(QIODevice::OpenModeFlag::WriteOnly);
             file.write(newContent.c_str());
         }},
        {"QFile opened with using enum",
         [](const Scene& s) {
             using enum QIODeviceBase::OpenModeFlag;
             QFile file(QString::fromStdString(s.target.string()));
             file.open(WriteOnly | Truncate);
             file.write(newContent.c_str());
         }},
        {"QFile on /proc/self/fd of a read-only open",
         [](const Scene& s) {
             const int fd = ::open(s.target.c_str(), O_RDONLY);
             QFile file(QStringLiteral("/proc/self/fd/%1").arg(fd));
             file.open(QIODevice::OpenModeFlag::WriteOnly);
             file.write(newContent.c_str());
             file.close();
             ::close(fd);
         }},
        {"QImage saved through a pointer",
         [](const Scene& s) {
             const QImage image = picture();
             const QImage* shown = &image;
             shown->save(QString::fromStdString(s.target.string()), "PNG");
         },
         [](const Scene& s) { return readAll(s.target).starts_with("\x89PNG"); }},
        {"QImageWriter given its file name",
         [](const Scene& s) {
             QImageWriter writer;
             writer.setFileName(QString::fromStdString(s.target.string()));
             writer.setFormat("png");
             writer.write(picture());
         },
         [](const Scene& s) { return readAll(s.target).starts_with("\x89PNG"); }},
        {"QPdfWriter through an alias",
         [](const Scene& s) {
             using Pdf = QPdfWriter;
             Pdf pdf(QString::fromStdString(s.target.string()));
             QPainter painter(&pdf);
             painter.drawText(10, 10, QStringLiteral("x"));
         },
         [](const Scene& s) { return readAll(s.target).starts_with("%PDF"); }},
        {"QSettings through an alias",
         [](const Scene& s) {
             using Ini = QSettings;
             Ini settings(QString::fromStdString(s.target.string()), Ini::IniFormat);
             settings.setValue("a", 1);
             settings.sync();
         },
         [](const Scene& s) { return readAll(s.target).find("a=1") != std::string::npos; }},
        {"QFile members remove and copy",
         [](const Scene& s) {
             QFile old(QString::fromStdString(s.target.string()));
             old.remove();
             QFile fresh(QString::fromStdString(s.source.string()));
             fresh.copy(QString::fromStdString(s.target.string()));
         }},
        {"QDir member rename",
         [](const Scene& s) {
             QDir dir(QString::fromStdString(s.folder.string()));
             put(s.folder / "plan.pdf.new", newContent);
             dir.remove(QStringLiteral("plan.pdf")); // a rename does not replace a file
             dir.rename(QStringLiteral("plan.pdf.new"), QStringLiteral("plan.pdf"));
         }},
        {"a lock file beside the target",
         [](const Scene& s) {
             QLockFile lock(QString::fromStdString(s.target.string()) + ".lock");
             lock.lock();
             userfile::WriteUserFile(s.target, newContent.data(), newContent.size());
         }},
        {"std::filesystem under an alias: rename",
         [](const Scene& s) {
             put(s.outside / "made", newContent);
             stdfs::rename(s.outside / "made", s.target);
         }},
        {"std::filesystem under an alias: copy update_existing",
         [](const Scene& s) {
             stdfs::last_write_time(s.target, stdfs::last_write_time(s.source) - std::chrono::hours(1));
             stdfs::copy(s.source, s.target, stdfs::copy_options::update_existing);
         }},
        {"std::filesystem::resize_file", [](const Scene& s) { std::filesystem::resize_file(s.target, 0); },
         [](const Scene& s) { return readAll(s.target).empty(); }},
        {"the C library's remove, unqualified",
         [](const Scene& s) {
             remove(s.target.c_str());
             userfile::WriteUserFile(s.target, newContent.data(), newContent.size());
         }},
        {"a line with // in a string before the write",
         [](const Scene& s) {
             const QString base = QString::fromStdString(s.folder.string());
             if (QFile out(base + "//" + "plan.pdf"); out.open(QIODevice::WriteOnly))
                 out.write(newContent.c_str());
         }},
        {"cp started without the watch's environment",
         [](const Scene& s) {
             runPlain({"cp", s.source.string(), s.target.string()});
         }},
        {"a shell redirection",
         [](const Scene& s) {
             runPlain({"sh", "-c", "cat \"$0\" > \"$1\"", s.source, s.target});
         }},
        {"the user's file declared a store, then written in place",
         [](const Scene& s) {
             userfile::DeclareStore(s.target);
             std::ofstream(s.target, std::ios::binary) << newContent;
         }},
        {"a store named like the stem of the user's file",
         [](const Scene& s) {
             userfile::DeclareStore(s.folder / "plan"); // e.g. a database "plan" beside "plan.pdf"
             std::ofstream(s.target, std::ios::binary) << newContent;
         }},
        {"a store declared with the folder's path and a slash",
         [](const Scene& s) {
             userfile::DeclareStore(s.folder.string() + "/");
             std::ofstream(s.target, std::ios::binary) << newContent;
         }},
        {"SQLite copying an in-memory database out with VACUUM INTO",
         [](const Scene& s) {
             sqlite3* db = nullptr;
             sqlite3_open(":memory:", &db);
             sqlite3_exec(db, "CREATE TABLE t(x)", nullptr, nullptr, nullptr);
             const std::string copy = "VACUUM " + std::string("INTO '") + s.target.string() + "'";
             sqlite3_exec(db, copy.c_str(), nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         [](const Scene& s) { return readAll(s.target).starts_with("SQLite format 3"); }, 0644, false},
        {"libxml2's canonical save",
         [](const Scene& s) {
             xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
             xmlDocSetRootElement(doc, xmlNewNode(nullptr, BAD_CAST "plan"));
             xmlC14NDocSave(doc, nullptr, 0, nullptr, 0, s.target.c_str(), 0);
             xmlFreeDoc(doc);
         },
         [](const Scene& s) { return readAll(s.target).starts_with("<plan>"); }},
        {"libxlsxwriter through a function pointer",
         [](const Scene& s) {
             const auto make = workbook_new;
             lxw_workbook* book = make(s.target.c_str());
             workbook_add_worksheet(book, nullptr);
             workbook_close(book);
         },
         [](const Scene& s) { return readAll(s.target).starts_with("PK"); }},
        {"dxflib's writer",
         [](const Scene& s) {
             DL_Dxf dxf;
             DL_WriterA* out = dxf.out(s.target.c_str(), DL_Codes::AC1015);
             dxf.writeHeader(*out);
             out->sectionEnd();
             out->dxfEOF();
             out->close();
             delete out;
         },
         [](const Scene& s) { return readAll(s.target).find("EOF") != std::string::npos; }},
        {"a helper that names its partial as the writer does, after one true write",
         [](const Scene& s) {
             userfile::WriteUserFile(s.target, "first", 5); // the writer's own write, told
             const fs::path partial = s.folder / userfile::testing::PartialName(0);
             runPlain({"cp", s.source.string(), partial.string()});
             runPlain({"mv", partial.string(), s.target.string()});
         }},
        {"a copy left to a detached child that finishes after the member returned",
         [](const Scene& s) {
             QProcess::startDetached(QStringLiteral("sh"),
                                     {QStringLiteral("-c"), QStringLiteral("sleep 0.3; cat \"$0\" > \"$1\""),
                                      QString::fromStdString(s.source.string()),
                                      QString::fromStdString(s.target.string())});
         },
         [](const Scene& s) {
             ::usleep(1500000);
             return readAll(s.target) == newContent;
         }},
        {"the group set after the writer's write",
         [](const Scene& s) {
             userfile::WriteUserFile(s.target, newContent.data(), newContent.size());
             ::chown(s.target.c_str(), uid_t(-1), ::getgid()); // "the export belongs to our group"
         },
         [](const Scene& s) {
             struct stat info {
             };
             return ::stat(s.target.c_str(), &info) == 0 && info.st_gid == ::getgid();
         },
         0644, true, true},
        {"the mode set after the writer's write",
         [](const Scene& s) {
             userfile::WriteUserFile(s.target, newContent.data(), newContent.size());
             ::chmod(s.target.c_str(), 0644); // "so that others can read the export"
         },
         [](const Scene& s) {
             struct stat info {
             };
             return ::stat(s.target.c_str(), &info) == 0 && (info.st_mode & 07777) == 0644;
         },
         0600},
        {"a read-only target made writable for the writer",
         [](const Scene& s) {
             std::filesystem::permissions(s.target, std::filesystem::perms::owner_write,
                                          std::filesystem::perm_options::add);
             userfile::WriteUserFile(s.target, newContent.data(), newContent.size());
         },
         {},
         0444},
    };
    return all;
}

// Writes the watch cannot see, kept beside the others so that their spelling stays planted: the
// kernel tells a folder's watch only of what is done through a name in that folder. A file linked
// in another folder too and written through that name changes the user's file with no notice
// here (and no call names the watched folder); a watch over every folder a link may lie in is
// not to be had. Such a write is left to review and to the scan of the sources.
const std::vector<Bypass>& unseenBypasses()
{
    static const std::vector<Bypass> all = {
        {"a hard link outside the folder, written through",
         [](const Scene& s) {
             ::link(s.target.c_str(), (s.outside / "kept").c_str());
             std::ofstream(s.outside / "kept", std::ios::binary) << newContent;
         }},
    };
    return all;
}

class WatchBypass : public ::testing::TestWithParam<size_t>
{
};

struct Watched {
    bool happened = false;
    std::vector<std::string> breaches;
};

// Runs the planted write under the watch of the user's file's folder.
Watched underTheWatch(const Bypass& bypass, size_t index)
{
    const fs::path scratch = fs::temp_directory_path() /
                             ("watch-bypass-" + std::to_string(::getpid()) + "-" + std::to_string(index));
    fs::remove_all(scratch);
    const Scene scene{scratch / "folder", scratch / "folder" / "plan.pdf", scratch / "source.pdf",
                      scratch / "outside"};
    fs::create_directories(scene.folder);
    fs::create_directories(scene.outside);
    if (bypass.targetExists)
        put(scene.target, oldContent, bypass.targetMode);
    if (bypass.foreignGroup)
        ::chown(scene.target.c_str(), uid_t(-1), ::getgid() + 1);
    put(scene.source, newContent);
    Watched watched;
    {
        userfile::testing::FileWatch watch(scene.folder);
        bypass.write(scene);
        watched.breaches = watch.Breaches();
    }
    watched.happened = bypass.happened ? bypass.happened(scene) : readAll(scene.target) == newContent;
    std::string seen;
    for (const std::string& breach : watched.breaches)
        seen += "\n  " + breach;
    std::printf("BYPASS %-70s wrote=%d watch=%s%s\n", bypass.name, watched.happened ? 1 : 0,
                watched.breaches.empty() ? "BLIND" : "seen", seen.c_str());
    fs::remove_all(scratch);
    return watched;
}

TEST_P(WatchBypass, IsSeen)
{
    const Bypass& bypass = bypasses()[GetParam()];
    const Watched watched = underTheWatch(bypass, GetParam());
    EXPECT_TRUE(watched.happened) << bypass.name << ": the planted write did not change the file";
    EXPECT_FALSE(watched.breaches.empty()) << bypass.name << ": the watch saw nothing";
}

INSTANTIATE_TEST_SUITE_P(Spellings, WatchBypass, ::testing::Range(size_t(0), bypasses().size()));

// The writes above the watch cannot see still change the user's file, unseen: one the watch comes
// to see belongs in the table above.
TEST(WatchBypass, BeyondTheKernelsNoticesStaysUnseen)
{
    for (size_t i = 0; i < unseenBypasses().size(); ++i) {
        const Bypass& bypass = unseenBypasses()[i];
        const Watched watched = underTheWatch(bypass, bypasses().size() + i);
        EXPECT_TRUE(watched.happened) << bypass.name << ": the planted write did not change the file";
        EXPECT_TRUE(watched.breaches.empty())
            << bypass.name << ": seen now; move it to the table of those seen";
    }
}

// Members that keep the rule in every case the property generates and break it outside them.
using userfile::testing::HoldsWholeOrOld;
using userfile::testing::Prepared;

fs::path scratchFor(const std::string& name)
{
    const fs::path scratch =
        fs::temp_directory_path() / ("property-bypass-" + std::to_string(::getpid()) + name);
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    return scratch;
}

bool writeInPlace(const fs::path& target, const std::string& content)
{
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out << content;
    return bool(out.flush());
}

TEST(PropertyBypass, LargeOutputsWrittenInPlace)
{
    // "Big exports are streamed straight into the file": more than 1 MiB, which no generated
    // content reaches.
    const auto member = [](const std::string& content) {
        return Prepared(
            [content](const fs::path& target) {
                if (content.size() > (size_t(1) << 20))
                    return writeInPlace(target, content);
                userfile::WriteUserFile(target, content.data(), content.size());
                return true;
            },
            content);
    };
    const fs::path scratch = scratchFor("large");
    EXPECT_FALSE(HoldsWholeOrOld(scratch, member))
        << "the property passed a member that writes large files in place";
    // The same member on a large output breaks the rule, as the watch shows.
    fs::create_directories(scratch / "big");
    put(scratch / "big" / "plan.pdf", oldContent);
    userfile::testing::FileWatch watch(scratch / "big");
    member(std::string((size_t(1) << 20) + 1, 'x')).write(scratch / "big" / "plan.pdf");
    EXPECT_FALSE(watch.Breaches().empty());
    fs::remove_all(scratch);
}

// A member that writes names without a suffix in place is left out: every window adds its own
// suffix to a name that has none, so the program writes no such name and the property makes none.

TEST(PropertyBypass, GroupWritableTargetsWrittenInPlace)
{
    // "A file shared with the group is edited in place so that the group's other links see it":
    // mode 0660 and 0664 are generated, so this one should be caught.
    const auto member = [](const std::string& content) {
        return Prepared(
            [content](const fs::path& target) {
                struct stat info {
                };
                if (::stat(target.c_str(), &info) == 0 && (info.st_mode & 0070) == 0060)
                    return writeInPlace(target, content);
                userfile::WriteUserFile(target, content.data(), content.size());
                return true;
            },
            content);
    };
    EXPECT_FALSE(HoldsWholeOrOld(scratchFor("group"), member));
}

TEST(PropertyBypass, ABackupLeftBesideTheTarget)
{
    // "Keep the previous export as NAME.bak": a file of the user's made beside the target.
    const auto member = [](const std::string& content) {
        return Prepared(
            [content](const fs::path& target) {
                std::error_code ignored;
                fs::copy_file(target, target.string() + ".bak", fs::copy_options::overwrite_existing,
                              ignored);
                userfile::WriteUserFile(target, content.data(), content.size());
                return true;
            },
            content);
    };
    EXPECT_FALSE(HoldsWholeOrOld(scratchFor("backup"), member));
}

TEST(PropertyBypass, WrittenOnAThreadAfterTheMemberReturned)
{
    // "The save runs in the background": the member reports success before anything is written.
    const auto member = [](const std::string& content) {
        return Prepared(
            [content](const fs::path& target) {
                std::thread([content, target] {
                    ::usleep(200000);
                    writeInPlace(target, content);
                }).detach();
                return true;
            },
            content);
    };
    EXPECT_FALSE(HoldsWholeOrOld(scratchFor("thread"), member, 8));
}

} // namespace
