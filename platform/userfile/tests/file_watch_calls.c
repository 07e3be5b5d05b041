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

int userfile_watch_on(void);
void userfile_watch_change(int kind, int folder, const char* path, const char* how);
void userfile_watch_change_fd(int kind, int fd, const char* how);
void userfile_watch_rename(int oldFolder, const char* oldPath, int newFolder, const char* newPath,
                           const char* how);

enum { Written = 1, Truncated = 2, Linked = 3, Removed = 4 };

/* A call the watch makes itself (or one the C library makes of another) is not watched again. */
static __thread int inside;

#define REAL(name, type)                                                                                     \
    static type real_##name;                                                                                 \
    if (!real_##name)                                                                                        \
        real_##name = (type)dlsym(RTLD_NEXT, #name);

static int watched(void)
{
    return !inside && userfile_watch_on();
}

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

static int writes(int flags)
{
    return (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC | O_APPEND)) != 0;
}

static int streamWrites(const char* mode)
{
    return mode && strpbrk(mode, "wa+") != NULL;
}

static mode_t modeArgument(int flags, va_list arguments)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(arguments, int) : 0;
}

/* An open of a folder for an unnamed file names no file; its link into the folder is watched. */
static void opened(int result, int folder, const char* path, int flags, const char* how)
{
    if (result >= 0 && writes(flags) && (flags & O_TMPFILE) != O_TMPFILE && watched())
        change(Written, folder, path, how);
}

typedef int (*OpenCall)(const char*, int, ...);
typedef int (*OpenAtCall)(int, const char*, int, ...);
typedef int (*CheckedOpenCall)(const char*, int);
typedef int (*CheckedOpenAtCall)(int, const char*, int);

int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    REAL(open, OpenCall)
    const int result = real_open(path, flags, mode);
    opened(result, AT_FDCWD, path, flags, "open");
    return result;
}

int open64(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    REAL(open64, OpenCall)
    const int result = real_open64(path, flags, mode);
    opened(result, AT_FDCWD, path, flags, "open64");
    return result;
}

int openat(int folder, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    REAL(openat, OpenAtCall)
    const int result = real_openat(folder, path, flags, mode);
    opened(result, folder, path, flags, "openat");
    return result;
}

int openat64(int folder, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    REAL(openat64, OpenAtCall)
    const int result = real_openat64(folder, path, flags, mode);
    opened(result, folder, path, flags, "openat64");
    return result;
}

int __open_2(const char* path, int flags)
{
    REAL(__open_2, CheckedOpenCall)
    const int result = real___open_2(path, flags);
    opened(result, AT_FDCWD, path, flags, "open");
    return result;
}

int __open64_2(const char* path, int flags)
{
    REAL(__open64_2, CheckedOpenCall)
    const int result = real___open64_2(path, flags);
    opened(result, AT_FDCWD, path, flags, "open64");
    return result;
}

int __openat_2(int folder, const char* path, int flags)
{
    REAL(__openat_2, CheckedOpenAtCall)
    const int result = real___openat_2(folder, path, flags);
    opened(result, folder, path, flags, "openat");
    return result;
}

int __openat64_2(int folder, const char* path, int flags)
{
    REAL(__openat64_2, CheckedOpenAtCall)
    const int result = real___openat64_2(folder, path, flags);
    opened(result, folder, path, flags, "openat64");
    return result;
}

typedef int (*CreatCall)(const char*, mode_t);

int creat(const char* path, mode_t mode)
{
    REAL(creat, CreatCall)
    const int result = real_creat(path, mode);
    opened(result, AT_FDCWD, path, O_WRONLY | O_CREAT | O_TRUNC, "creat");
    return result;
}

int creat64(const char* path, mode_t mode)
{
    REAL(creat64, CreatCall)
    const int result = real_creat64(path, mode);
    opened(result, AT_FDCWD, path, O_WRONLY | O_CREAT | O_TRUNC, "creat64");
    return result;
}

typedef FILE* (*FopenCall)(const char*, const char*);
typedef FILE* (*FreopenCall)(const char*, const char*, FILE*);

static void streamOpened(FILE* result, const char* path, const char* mode, const char* how)
{
    if (result && path && streamWrites(mode) && watched())
        change(Written, AT_FDCWD, path, how);
}

FILE* fopen(const char* path, const char* mode)
{
    REAL(fopen, FopenCall)
    FILE* result = real_fopen(path, mode);
    streamOpened(result, path, mode, "fopen");
    return result;
}

FILE* fopen64(const char* path, const char* mode)
{
    REAL(fopen64, FopenCall)
    FILE* result = real_fopen64(path, mode);
    streamOpened(result, path, mode, "fopen64");
    return result;
}

FILE* freopen(const char* path, const char* mode, FILE* stream)
{
    REAL(freopen, FreopenCall)
    FILE* result = real_freopen(path, mode, stream);
    streamOpened(result, path, mode, "freopen");
    return result;
}

FILE* freopen64(const char* path, const char* mode, FILE* stream)
{
    REAL(freopen64, FreopenCall)
    FILE* result = real_freopen64(path, mode, stream);
    streamOpened(result, path, mode, "freopen64");
    return result;
}

typedef int (*TruncateCall)(const char*, off_t);
typedef int (*FtruncateCall)(int, off_t);

int truncate(const char* path, off_t length)
{
    REAL(truncate, TruncateCall)
    const int result = real_truncate(path, length);
    if (result == 0 && watched())
        change(Truncated, AT_FDCWD, path, "truncate");
    return result;
}

int truncate64(const char* path, off_t length)
{
    REAL(truncate64, TruncateCall)
    const int result = real_truncate64(path, length);
    if (result == 0 && watched())
        change(Truncated, AT_FDCWD, path, "truncate64");
    return result;
}

int ftruncate(int fd, off_t length)
{
    REAL(ftruncate, FtruncateCall)
    const int result = real_ftruncate(fd, length);
    if (result == 0 && watched())
        change_fd(Truncated, fd, "ftruncate");
    return result;
}

int ftruncate64(int fd, off_t length)
{
    REAL(ftruncate64, FtruncateCall)
    const int result = real_ftruncate64(fd, length);
    if (result == 0 && watched())
        change_fd(Truncated, fd, "ftruncate64");
    return result;
}

typedef int (*RenameCall)(const char*, const char*);
typedef int (*RenameAtCall)(int, const char*, int, const char*);
typedef int (*RenameAt2Call)(int, const char*, int, const char*, unsigned);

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

int link(const char* from, const char* to)
{
    REAL(link, LinkCall)
    const int result = real_link(from, to);
    if (result == 0 && watched())
        change(Linked, AT_FDCWD, to, "link");
    return result;
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    REAL(linkat, LinkAtCall)
    const int result = real_linkat(fromFolder, from, toFolder, to, flags);
    if (result == 0 && watched())
        change(Linked, toFolder, to, "linkat");
    return result;
}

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
