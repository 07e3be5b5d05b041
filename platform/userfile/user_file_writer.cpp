#include "userfile/user_file_writer.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace userfile
{
namespace
{

constexpr std::string_view partialEnding = ".partial~";
// Every partial of a folder bears this stem, whatever its target: the names are then a short
// series (see partialName) that a writer walks to find the partials killed writers left,
// however many other files the folder holds.
constexpr std::string_view partialStem = "tesmocad-write";
constexpr size_t tagDigits = 16;
// The slots every write looks through; a folder with more writers at once than these uses the
// next ones, which are looked through only while they exist.
constexpr uint32_t commonSlots = 16;
constexpr uint32_t mostSlots = 4096;

std::function<void(std::string_view)>& stepObserver()
{
    static std::function<void(std::string_view)> observer;
    return observer;
}

std::string message(const fs::path& shown, int error)
{
    return "Cannot write " + shown.string() + ": " + std::strerror(error) + ".";
}

// A refusal is told by what refused it: the file system, or what the writer was doing then.
Failure failureOf(int error, Failure refused)
{
    switch (error) {
    case EROFS:
        return Failure::ReadOnlyFileSystem;
    case EACCES:
    case EPERM:
        return refused;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return Failure::NoSpace;
    default:
        return Failure::Io;
    }
}

// The check half of a tag: FNV-1a over the partial's stem and the slot half, so that a name a
// user gave a file by hand is almost never (1 in 2^32) taken for a partial and removed.
uint32_t checkHalf(std::string_view stem, std::string_view slot)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const std::string_view part : {stem, std::string_view("/"), slot})
        for (const char c : part)
            hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    return static_cast<uint32_t>(hash ^ (hash >> 32));
}

std::string hex8(uint32_t value)
{
    char text[9];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

std::string partialName(uint32_t slot)
{
    const std::string half = hex8(slot);
    return "." + std::string(partialStem) + "." + half + hex8(checkHalf(partialStem, half)) +
           std::string(partialEnding);
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A test's watch of what the process writes (platform/userfile/tests/file_watch.h) is told which
// names are this writer's partials and which move is its commit, so that it can tell the writer
// from a write that bypasses it. Outside the tests the look-up finds nothing, once.
enum class WatchStep { Making = 1, RemovingAbandoned = 2, Moving = 3, Gone = 4, Probing = 5, Reached = 6 };
void tellWatch(WatchStep step, int folder, const std::string& name, const std::string& target = {})
{
    using Hook = void (*)(int step, int folder, const char* name, const char* target);
    static const Hook hook = reinterpret_cast<Hook>(::dlsym(RTLD_DEFAULT, "userfile_watch_writer_step"));
    if (hook)
        hook(int(step), folder, name.c_str(), target.c_str());
}

// A step of a write reached: a test may stop the writer there, through its observer or, in any
// process and whatever copy of this library writes, through the watch.
void reached(int folder, const char* step)
{
    if (const auto& observer = stepObserver())
        observer(step);
    tellWatch(WatchStep::Reached, folder, step);
}

// Whether the folder keeps the entry `name` (a file, or the link replaced in its place) to its
// owner: in a folder with the sticky bit only the entry's owner, the folder's or root may move
// another file over it, however open the folder is.
bool keptToOwner(int folder, const std::string& name)
{
    struct stat info {
    };
    struct stat entry {
    };
    const uid_t user = ::geteuid();
    return user != 0 && ::fstat(folder, &info) == 0 && (info.st_mode & S_ISVTX) && info.st_uid != user &&
           ::fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && entry.st_uid != user;
}

enum class Slot { Free, Busy, Removed };

// Removes the partial in `slot` when its writer is gone: a regular file of this user (for root,
// of anyone: root's partials of another user's file pass to that user just before they are moved
// in) whose lock nobody holds (a writer holds it from just after it made the file until it is
// moved or removed; see UserFileWriter's making of its partial for the moment between). Busy:
// a live writer's, another user's, or no file of ours.
Slot clearIfAbandoned(int folder, const std::string& name)
{
    // A partial has the replaced file's mode, which may let its owner write but not read.
    int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 && errno == EACCES) {
        tellWatch(WatchStep::Probing, folder, name);
        fd = ::openat(folder, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    }
    if (fd < 0)
        return errno == ENOENT ? Slot::Free : Slot::Busy;
    Slot found = Slot::Busy;
    struct stat info {
    };
    struct stat named {
    };
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        (info.st_uid == ::geteuid() || ::geteuid() == 0) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(named, info)) {
        tellWatch(WatchStep::RemovingAbandoned, folder, name);
        if (::unlinkat(folder, name.c_str(), 0) == 0)
            found = Slot::Removed;
    }
    ::close(fd);
    return found;
}

// A file size limit (ulimit -f) must come out as a failed write the caller can tell, not as the
// kernel's SIGXFSZ, whose default ends the process with the partial left behind. The disposition
// is the process's, so it is set where every write of a user's file passes: here, for the writes
// the writer makes and those a caller makes through fd() (a copy in the kernel raises it too).
// Ignored, the signal leaves the kernel's EFBIG, which every write here checks; a handler the
// program installed itself is left as it is.
void toldNotKilledByTheSizeLimit()
{
    struct sigaction now {
    };
    if (::sigaction(SIGXFSZ, nullptr, &now) == 0 && now.sa_handler == SIG_DFL && !(now.sa_flags & SA_SIGINFO))
        ::signal(SIGXFSZ, SIG_IGN);
}

} // namespace

bool IsPartialName(std::string_view name)
{
    const std::string prefix = "." + std::string(partialStem) + ".";
    if (name.size() != prefix.size() + tagDigits + partialEnding.size() || !name.starts_with(prefix) ||
        !name.ends_with(partialEnding))
        return false;
    const std::string_view tag = name.substr(prefix.size(), tagDigits);
    const bool hex = std::all_of(tag.begin(), tag.end(),
                                 [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
    return hex && tag.substr(tagDigits / 2) == hex8(checkHalf(partialStem, tag.substr(0, tagDigits / 2)));
}

void UserFileWriter::fail(int error, const std::string& doing, Failure refused) const
{
    throw WriteError(failureOf(error, refused), error, doing.empty() ? message(shown_, error) : doing);
}

UserFileWriter::UserFileWriter(const fs::path& target) : shown_(target)
{
    // Every failure comes out as a WriteError, the one a caller catches.
    if (target.empty())
        throw WriteError(Failure::Io, ENOENT, "Cannot write a file: no file name was given.");
    std::error_code error;
    const fs::path absolute = fs::absolute(target, error);
    if (error)
        fail(error.value(), {});
    toldNotKilledByTheSizeLimit();
    name_ = absolute.filename().string();
    if (name_.empty() || name_ == "." || name_ == "..")
        throw WriteError(Failure::NotRegular, EISDIR,
                         "Cannot write " + shown_.string() + ": it names a folder, not a file.");
    const fs::path folder = absolute.parent_path();
    folder_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder the user may write but not list is still written to, by name; it is then not
    // synced.
    if (folder_ < 0 && errno == EACCES)
        folder_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0)
        fail(errno, {});
    try {
        // The file the new content replaces; through a link, the file linked to. A link that
        // leads nowhere (to nothing, through a non-folder, round in a loop) is replaced itself.
        struct stat replaced {
        };
        replacing_ = ::fstatat(folder_, name_.c_str(), &replaced, 0) == 0;
        if (!replacing_) {
            const int error = errno;
            struct stat link {
            };
            const bool linkToNowhere = (error == ELOOP || error == ENOENT || error == ENOTDIR) &&
                                       ::fstatat(folder_, name_.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0 &&
                                       S_ISLNK(link.st_mode);
            if (error != ENOENT && !linkToNowhere)
                fail(error, {});
        }
        if (replacing_ && !S_ISREG(replaced.st_mode))
            throw WriteError(Failure::NotRegular, EISDIR,
                             "Cannot write " + shown_.string() + ": it is not a regular file.");
        if (replacing_ &&
            ((replaced.st_mode & 0222) == 0 || ::faccessat(folder_, name_.c_str(), W_OK, AT_EACCESS) != 0)) {
            // A file the user may write, on a file system mounted read-only, is no read-only file.
            if ((replaced.st_mode & 0222) != 0 && errno == EROFS)
                fail(EROFS, {});
            throw WriteError(Failure::ReadOnlyFile, EACCES,
                             "Cannot write " + shown_.string() + ": the file is read-only for this user.");
        }
        target_ = absolute;
        mode_ = replaced.st_mode & 07777;
        owner_ = replaced.st_uid;
        group_ = replaced.st_gid;
        // A partial the same as the replaced file can read is private until it has the
        // replaced file's group and mode; a new file's mode is the umask's, set by the kernel.
        makePartial(replacing_ ? 0600 : 0666, folder);
        // The folder takes this user's files (the partial is made), but the kernel would refuse
        // to move one over another user's only at the end, once every byte is written.
        if (keptToOwner(folder_, name_))
            throw WriteError(
                Failure::KeptToOwner, EPERM,
                "Cannot write " + shown_.string() +
                    ": its folder lets only the file's owner replace it, and it is another user's.");
        // A group the user may not give the file is refused now, before any byte is written;
        // the partial stays private (0600) meanwhile, so the group gains nothing by it.
        if (replacing_ && ::geteuid() != 0)
            giveGroup();
        reached(folder_, "created");
    } catch (...) {
        if (fd_ >= 0) {
            ::unlinkat(folder_, partial_.c_str(), 0);
            tellWatch(WatchStep::Gone, folder_, partial_);
            ::close(fd_);
        }
        ::close(folder_);
        throw;
    }
}

// Takes the first free slot of the folder's series of partials and, on the way, removes the
// partials killed writers left in the slots it looks through: the common ones always, those after
// them while they hold a file. What a write costs so does not grow with the files beside it.
void UserFileWriter::makePartial(mode_t created, const fs::path& folder)
{
    for (uint32_t slot = 0; slot < mostSlots; ++slot) {
        const std::string name = partialName(slot);
        if (fd_ >= 0) {
            if (clearIfAbandoned(folder_, name) == Slot::Free && slot >= commonSlots)
                break;
            continue;
        }
        // A slot whose abandoned partial was just removed is tried once more.
        for (int attempt = 0; attempt < 2 && fd_ < 0; ++attempt) {
            tellWatch(WatchStep::Making, folder_, name);
            const int fd = ::openat(folder_, name.c_str(),
                                    O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, created);
            if (fd < 0 && errno != EEXIST)
                fail(errno, "Cannot create a file in " + folder.string() + ": " + std::strerror(errno) + ".");
            if (fd < 0) {
                if (clearIfAbandoned(folder_, name) != Slot::Removed)
                    break; // a live writer's: the next slot
                continue;
            }
            // Another writer's clean-up may have taken the file for abandoned before it was
            // locked: then the name is no longer this file's, and the next slot is tried.
            struct stat mine {
            };
            struct stat named {
            };
            if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &mine) == 0 &&
                ::fstatat(folder_, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(mine, named)) {
                fd_ = fd;
                partial_ = name;
            } else {
                ::close(fd);
                break;
            }
        }
    }
    if (fd_ < 0)
        throw WriteError(Failure::Io, EAGAIN,
                         "Cannot create a file in " + folder.string() + ": too many writes into it at once.");
}

UserFileWriter::~UserFileWriter()
{
    if (fd_ >= 0) {
        if (!committed_) {
            ::unlinkat(folder_, partial_.c_str(), 0);
            tellWatch(WatchStep::Gone, folder_, partial_);
        }
        ::close(fd_);
    }
    ::close(folder_);
}

void UserFileWriter::Write(const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd_, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            fail(errno, {});
        bytes += written;
        size -= size_t(written);
    }
    reached(folder_, "written");
}

// The group this user may give the partial is the replaced file's, or the write is refused.
void UserFileWriter::giveGroup() const
{
    struct stat mine {
    };
    if (::fstat(fd_, &mine) != 0)
        fail(errno, {});
    if (mine.st_gid != group_ && ::fchown(fd_, uid_t(-1), group_) != 0)
        throw WriteError(Failure::OwnershipNotKept, errno,
                         "Cannot write " + shown_.string() + ": its group (" + std::to_string(group_) +
                             ") is not one of this user's, and the file would change hands.");
}

// The partial takes the replaced file's owner (root's write), group, access list and mode as
// they are now, not as they were when the write began: a change made meanwhile is kept, and
// root hands the file to its owner only once root's bytes are all in it.
void UserFileWriter::takeOnReplaced()
{
    struct stat now {
    };
    if (::fstatat(folder_, name_.c_str(), &now, 0) == 0 && S_ISREG(now.st_mode)) {
        mode_ = now.st_mode & 07777;
        owner_ = now.st_uid;
        group_ = now.st_gid;
    }
    if (::geteuid() == 0) {
        if (::fchown(fd_, owner_, group_) != 0)
            fail(errno, {}, Failure::OwnershipNotKept);
    } else {
        giveGroup();
    }
    // The replaced file's access list, or none where it had none (the partial may have taken
    // one from the folder's default list, opening to others a file its user kept private).
    constexpr const char* accessList = "system.posix_acl_access";
    std::string list;
    ssize_t size = ::getxattr(target_.c_str(), accessList, nullptr, 0);
    if (size > 0) {
        list.resize(size_t(size));
        size = ::getxattr(target_.c_str(), accessList, list.data(), list.size());
    }
    if (size > 0) {
        if (::fsetxattr(fd_, accessList, list.data(), size_t(size), 0) != 0)
            fail(errno, {}, Failure::OwnershipNotKept);
    } else if (size < 0 && errno != ENODATA && errno != ENOTSUP) {
        fail(errno, {});
    } else if (::fremovexattr(fd_, accessList) != 0 && errno != ENODATA && errno != ENOTSUP) {
        fail(errno, {}, Failure::OwnershipNotKept);
    }
    // The set-group and sticky bits are kept with the rest (the group is the replaced file's, or
    // the write was refused). The set-user bit is kept only where the owner stays: a file that
    // passes to the writing user (another's file in a folder both may write) would otherwise run
    // as this user for anyone, which this user never chose by saving into it.
    const bool sameOwner = ::geteuid() == 0 || owner_ == ::geteuid();
    if (::fchmod(fd_, sameOwner ? mode_ : mode_ & ~mode_t(S_ISUID)) != 0)
        fail(errno, {}, Failure::OwnershipNotKept);
}

void UserFileWriter::Commit()
{
    if (replacing_)
        takeOnReplaced();
    if (::fsync(fd_) != 0)
        fail(errno, {});
    reached(folder_, "synced");
    tellWatch(WatchStep::Moving, folder_, partial_, name_);
    if (::renameat(folder_, partial_.c_str(), folder_, name_.c_str()) != 0) {
        // The file may have passed to another user since the writer began.
        const int error = errno;
        fail(error, {}, keptToOwner(folder_, name_) ? Failure::KeptToOwner : Failure::FolderNotWritable);
    }
    committed_ = true;
    tellWatch(WatchStep::Gone, folder_, partial_);
    reached(folder_, "renamed");
    // The new content is in place: a folder that cannot be synced (some file systems refuse)
    // leaves only the name's durability to the file system, which is no failure of the write.
    ::fsync(folder_);
}

void WriteUserFile(const fs::path& target, const void* data, size_t size)
{
    UserFileWriter writer(target);
    writer.Write(data, size);
    writer.Commit();
}

namespace testing
{
std::string PartialName(uint32_t slot)
{
    return partialName(slot);
}

void SetStepObserver(std::function<void(std::string_view)> observer)
{
    stepObserver() = std::move(observer);
}
} // namespace testing

} // namespace userfile
