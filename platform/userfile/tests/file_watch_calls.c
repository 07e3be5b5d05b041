/* The C library's calls that write files, taken over for the file watch (file_watch.h): each
   calls the C library's own and, while a watch runs and the call succeeded, tells the watch what
   it did to which path. Outside a watch a call costs one look at a flag.

   The definitions must be the plain ones, not those the headers redirect to for large files or
   for checking arguments. */
#undef _FILE_OFFSET_BITS
#undef _FORTIFY_SOURCE
#define _GNU_SOURCE 1

#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

/* The four entry points the watch answers through. userfile_watch_on says whether a watch runs.
   The others take a kind from the enum below, a folder that is either AT_FDCWD or the caller's
   descriptor, the path exactly as the caller passed it, and `how`, the call's name as it appears
   in a breach line. */
int userfile_watch_on(void);
void userfile_watch_change(int kind, int folder, const char* path, const char* how);
/* For calls that name no path, only a descriptor; ftruncate is the one here. */
void userfile_watch_change_fd(int kind, int fd, const char* how);
/* Both ends go together in one report, so the watch can tell whether the source was a partial
   announced as the commit. */
void userfile_watch_rename(int oldFolder, const char* oldPath, int newFolder, const char* newPath,
                           const char* how);

/* Emptied: opened to be written from nothing (O_TRUNC, a stream's "w"), which no store's owner
   does to its store. */
enum { Written = 1, Truncated = 2, Linked = 3, Removed = 4, Emptied = 5 };

/* A call the watch makes itself (or one the C library makes of another) is not watched again. */
static __thread int inside;

/* Declares a function-local static pointer and fills it on first use with dlsym(RTLD_NEXT), the
   next definition after this library's. It expands to a declaration plus an unbraced if, so it
   must stand as its own statements at the top of a body, never as the single branch of an if. */
#define REAL(name, type)                                                                                     \
    static type real_##name;                                                                                 \
    if (!real_##name)                                                                                        \
        real_##name = (type)dlsym(RTLD_NEXT, #name);

/* `inside` is tested first, so a file call made while a report is being recorded is not reported
   again. While a report is in flight the watch is not asked at all. */
static int watched(void)
{
    return !inside && userfile_watch_on();
}

/* Marks the thread as inside for the length of the report, so any open, write or rename the watch
   itself makes goes straight to the real call. Resetting to 0 rather than to an earlier value is
   enough, because watched() refuses while `inside` is set, so reports never nest. The flag is per
   thread, so other threads stay watched meanwhile. */
static void change(int kind, int folder, const char* path, const char* how)
{
    inside = 1;
    userfile_watch_change(kind, folder, path, how);
    inside = 0;
}

static void change_fd(int kind, int fd, const char* how)
{
    inside = 1;
    userfile_watch_change_fd(kind, fd, how);
    inside = 0;
}

static void renamed(int oldFolder, const char* oldPath, int newFolder, const char* newPath, const char* how)
{
    inside = 1;
    userfile_watch_rename(oldFolder, oldPath, newFolder, newPath, how);
    inside = 0;
}

/* Counts an open as writing when its access mode is not read-only, or when it creates, truncates
   or appends even with O_RDONLY. Example: O_RDONLY|O_CREAT counts, since it can make the file;
   plain O_RDONLY does not. */
static int writes(int flags)
{
    return (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC | O_APPEND)) != 0;
}

/* "r+" counts because '+' opens for update; "r" and "rb" do not. A null mode counts as no write. */
static int streamWrites(const char* mode)
{
    return mode && strpbrk(mode, "wa+") != NULL;
}

/* The variadic mode is read only when the flags make a file. Otherwise the caller passed none, and
   va_arg would read a slot that was never supplied. O_TMPFILE shares bits with O_DIRECTORY, so all
   of its bits must match; a plain O_DIRECTORY open reads no mode. The value is read as int because
   a mode_t passed through `...` is promoted. */
static mode_t modeArgument(int flags, va_list arguments)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(arguments, int) : 0;
}

/* An open of a folder for an unnamed file names no file; its link into the folder is watched. */
static void opened(int result, int folder, const char* path, int flags, const char* how)
{
    /* Only successful writing opens are reported, and O_TRUNC decides the kind. Example:
       O_WRONLY|O_CREAT|O_TRUNC reports Emptied, while O_RDWR or O_WRONLY|O_APPEND reports Written. */
    if (result >= 0 && writes(flags) && (flags & O_TMPFILE) != O_TMPFILE && watched())
        change((flags & O_TRUNC) ? Emptied : Written, folder, path, how);
}

/* OpenCall keeps open's variadic prototype. The wrappers always pass a mode, 0 when the flags make
   no file. */
typedef int (*OpenCall)(const char*, int, ...);
typedef int (*OpenAtCall)(int, const char*, int, ...);
typedef int (*CheckedOpenCall)(const char*, int);
typedef int (*CheckedOpenAtCall)(int, const char*, int);
typedef int (*CreatCall)(const char*, mode_t);

/* The opens by path (open, open64) and from a folder (openat, openat64), with the mode that
   follows the flags when they make a file; the forms the checking headers call; creat. */
#define OPEN_BY_PATH(name)                                                                                   \
    int name(const char* path, int flags, ...)                                                               \
    {                                                                                                        \
        va_list arguments;                                                                                   \
        va_start(arguments, flags);                                                                          \
        const mode_t mode = modeArgument(flags, arguments);                                                  \
        va_end(arguments);                                                                                   \
        REAL(name, OpenCall)                                                                                 \
        const int result = real_##name(path, flags, mode);                                                   \
        opened(result, AT_FDCWD, path, flags, #name);                                                        \
        return result;                                                                                       \
    }
/* Like the open-by-path form, but the caller's folder descriptor is handed to both the real call
   and the report, so the watch gets the same relative path the kernel resolved. */
#define OPEN_FROM_FOLDER(name)                                                                               \
    int name(int folder, const char* path, int flags, ...)                                                   \
    {                                                                                                        \
        va_list arguments;                                                                                   \
        va_start(arguments, flags);                                                                          \
        const mode_t mode = modeArgument(flags, arguments);                                                  \
        va_end(arguments);                                                                                   \
        REAL(name, OpenAtCall)                                                                               \
        const int result = real_##name(folder, path, flags, mode);                                           \
        opened(result, folder, path, flags, #name);                                                          \
        return result;                                                                                       \
    }
/* The checking headers' forms take no mode. They are reported under the plain call's name, so a
   breach line reads the same whichever way the program was built. */
#define CHECKED_OPEN_BY_PATH(name, how)                                                                      \
    int name(const char* path, int flags)                                                                    \
    {                                                                                                        \
        REAL(name, CheckedOpenCall)                                                                          \
        const int result = real_##name(path, flags);                                                         \
        opened(result, AT_FDCWD, path, flags, how);                                                          \
        return result;                                                                                       \
    }
#define CHECKED_OPEN_FROM_FOLDER(name, how)                                                                  \
    int name(int folder, const char* path, int flags)                                                        \
    {                                                                                                        \
        REAL(name, CheckedOpenAtCall)                                                                        \
        const int result = real_##name(folder, path, flags);                                                 \
        opened(result, folder, path, flags, how);                                                            \
        return result;                                                                                       \
    }
/* The flags passed to opened are those creat stands for, so every successful creat reports
   Emptied. */
#define CREAT(name)                                                                                          \
    int name(const char* path, mode_t mode)                                                                  \
    {                                                                                                        \
        REAL(name, CreatCall)                                                                                \
        const int result = real_##name(path, mode);                                                          \
        opened(result, AT_FDCWD, path, O_WRONLY | O_CREAT | O_TRUNC, #name);                                 \
        return result;                                                                                       \
    }

/* Both the plain and the 64 names are defined, since a program built for large files calls the
   latter. The #undefs above keep this file's headers from renaming one onto the other. */
OPEN_BY_PATH(open)
OPEN_BY_PATH(open64)
OPEN_FROM_FOLDER(openat)
OPEN_FROM_FOLDER(openat64)
CHECKED_OPEN_BY_PATH(__open_2, "open")
CHECKED_OPEN_BY_PATH(__open64_2, "open64")
CHECKED_OPEN_FROM_FOLDER(__openat_2, "openat")
CHECKED_OPEN_FROM_FOLDER(__openat64_2, "openat64")
CREAT(creat)
CREAT(creat64)

typedef FILE* (*FopenCall)(const char*, const char*);
typedef FILE* (*FreopenCall)(const char*, const char*, FILE*);

/* A null path is skipped, because freopen then reopens the same stream and names no file. Any mode
   with 'w' reports Emptied ("w", "wb", "w+"). "a", "a+" and "r+" report Written. */
static void streamOpened(FILE* result, const char* path, const char* mode, const char* how)
{
    if (result && path && streamWrites(mode) && watched())
        change(strchr(mode, 'w') ? Emptied : Written, AT_FDCWD, path, how);
}

/* The report follows the real call and fires only when it returned a stream. */
#define FOPEN(name)                                                                                          \
    FILE* name(const char* path, const char* mode)                                                           \
    {                                                                                                        \
        REAL(name, FopenCall)                                                                                \
        FILE* result = real_##name(path, mode);                                                              \
        streamOpened(result, path, mode, #name);                                                             \
        return result;                                                                                       \
    }
#define FREOPEN(name)                                                                                        \
    FILE* name(const char* path, const char* mode, FILE* stream)                                             \
    {                                                                                                        \
        REAL(name, FreopenCall)                                                                              \
        FILE* result = real_##name(path, mode, stream);                                                      \
        streamOpened(result, path, mode, #name);                                                             \
        return result;                                                                                       \
    }

FOPEN(fopen)
FOPEN(fopen64)
FREOPEN(freopen)
FREOPEN(freopen64)

typedef int (*TruncateCall)(const char*, off_t);
typedef int (*FtruncateCall)(int, off_t);

/* Any successful truncate is reported as Truncated, whatever the length, including one that
   lengthens the file. */
#define TRUNCATE(name)                                                                                       \
    int name(const char* path, off_t length)                                                                 \
    {                                                                                                        \
        REAL(name, TruncateCall)                                                                             \
        const int result = real_##name(path, length);                                                        \
        if (result == 0 && watched())                                                                        \
            change(Truncated, AT_FDCWD, path, #name);                                                        \
        return result;                                                                                       \
    }
/* Only the descriptor is known here, so it goes to the watch through change_fd instead of a path. */
#define FTRUNCATE(name)                                                                                      \
    int name(int fd, off_t length)                                                                           \
    {                                                                                                        \
        REAL(name, FtruncateCall)                                                                            \
        const int result = real_##name(fd, length);                                                          \
        if (result == 0 && watched())                                                                        \
            change_fd(Truncated, fd, #name);                                                                 \
        return result;                                                                                       \
    }

TRUNCATE(truncate)
TRUNCATE(truncate64)
FTRUNCATE(ftruncate)
FTRUNCATE(ftruncate64)

typedef int (*RenameCall)(const char*, const char*);
typedef int (*RenameAtCall)(int, const char*, int, const char*);
typedef int (*RenameAt2Call)(int, const char*, int, const char*, unsigned);

/* The real call runs first and the report only follows success. A rename that fails, for instance
   onto a folder, leaves no record. */
int rename(const char* from, const char* to)
{
    REAL(rename, RenameCall)
    const int result = real_rename(from, to);
    if (result == 0 && watched())
        renamed(AT_FDCWD, from, AT_FDCWD, to, "rename");
    return result;
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    REAL(renameat, RenameAtCall)
    const int result = real_renameat(fromFolder, from, toFolder, to);
    if (result == 0 && watched())
        renamed(fromFolder, from, toFolder, to, "renameat");
    return result;
}

/* `flags` go only to the real call; the watch receives the same report as from renameat. */
int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags)
{
    REAL(renameat2, RenameAt2Call)
    const int result = real_renameat2(fromFolder, from, toFolder, to, flags);
    if (result == 0 && watched())
        renamed(fromFolder, from, toFolder, to, "renameat2");
    return result;
}

typedef int (*LinkCall)(const char*, const char*);
typedef int (*LinkAtCall)(int, const char*, int, const char*, int);
typedef int (*SymlinkAtCall)(const char*, int, const char*);

/* Only the new name is reported, as Linked. The source file's contents are untouched, so `from` is
   not passed on. */
int link(const char* from, const char* to)
{
    REAL(link, LinkCall)
    const int result = real_link(from, to);
    if (result == 0 && watched())
        change(Linked, AT_FDCWD, to, "link");
    return result;
}

/* The flags affect only how `from` is resolved. This is also how an unnamed file opened with
   O_TMPFILE gets a name in the folder, the case opened() leaves to this report. */
int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    REAL(linkat, LinkAtCall)
    const int result = real_linkat(fromFolder, from, toFolder, to, flags);
    if (result == 0 && watched())
        change(Linked, toFolder, to, "linkat");
    return result;
}

/* `from` is only the link's text and touches no file; only `to` is made. */
int symlink(const char* from, const char* to)
{
    REAL(symlink, LinkCall)
    const int result = real_symlink(from, to);
    if (result == 0 && watched())
        change(Linked, AT_FDCWD, to, "symlink");
    return result;
}

int symlinkat(const char* from, int toFolder, const char* to)
{
    REAL(symlinkat, SymlinkAtCall)
    const int result = real_symlinkat(from, toFolder, to);
    if (result == 0 && watched())
        change(Linked, toFolder, to, "symlinkat");
    return result;
}

typedef int (*UnlinkCall)(const char*);
typedef int (*UnlinkAtCall)(int, const char*, int);

int unlink(const char* path)
{
    REAL(unlink, UnlinkCall)
    const int result = real_unlink(path);
    if (result == 0 && watched())
        change(Removed, AT_FDCWD, path, "unlink");
    return result;
}

/* With AT_REMOVEDIR, unlinkat removes a folder, not a file, so nothing is reported. */
int unlinkat(int folder, const char* path, int flags)
{
    REAL(unlinkat, UnlinkAtCall)
    const int result = real_unlinkat(folder, path, flags);
    if (result == 0 && !(flags & AT_REMOVEDIR) && watched())
        change(Removed, folder, path, "unlinkat");
    return result;
}

/* remove() of a file reaches the kernel through the C library's own unlink, which is not this
   one. */
int remove(const char* path)
{
    /* The type is read before the real call, since nothing is left to inspect once it succeeds.
       lstat rather than stat means a symlink to a folder counts as a file: remove unlinks the link
       itself. If lstat fails, `file` is 0 and a later successful remove is not reported. */
    REAL(remove, UnlinkCall)
    struct stat info;
    const int file = lstat(path, &info) == 0 && !S_ISDIR(info.st_mode);
    const int result = real_remove(path);
    if (result == 0 && file && watched())
        change(Removed, AT_FDCWD, path, "remove");
    return result;
}

/* The made-up names of the mkstemp family are known once the call returns. */
typedef int (*MkstempCall)(char*);
typedef int (*MkostempCall)(char*, int);
typedef int (*MkstempsCall)(char*, int);
typedef int (*MkostempsCall)(char*, int, int);

/* By the time this runs, the real call has already filled in the template's X's, so `path` holds
   the name that was made. It is reported as Written, a new file, never Emptied. */
static int made(int result, const char* path, const char* how)
{
    if (result >= 0 && watched())
        change(Written, AT_FDCWD, path, how);
    return result;
}

int mkstemp(char* path)
{
    REAL(mkstemp, MkstempCall)
    return made(real_mkstemp(path), path, "mkstemp");
}

int mkstemp64(char* path)
{
    REAL(mkstemp64, MkstempCall)
    return made(real_mkstemp64(path), path, "mkstemp64");
}

/* The open flags go only to the real call; the made file is reported the same as from mkstemp. */
int mkostemp(char* path, int flags)
{
    REAL(mkostemp, MkostempCall)
    return made(real_mkostemp(path, flags), path, "mkostemp");
}

int mkostemp64(char* path, int flags)
{
    REAL(mkostemp64, MkostempCall)
    return made(real_mkostemp64(path, flags), path, "mkostemp64");
}

/* `suffix` keeps that many trailing characters after the X's. The full name, suffix included, is
   what gets reported. */
int mkstemps(char* path, int suffix)
{
    REAL(mkstemps, MkstempsCall)
    return made(real_mkstemps(path, suffix), path, "mkstemps");
}

int mkostemps(char* path, int suffix, int flags)
{
    REAL(mkostemps, MkostempsCall)
    return made(real_mkostemps(path, suffix, flags), path, "mkostemps");
}
