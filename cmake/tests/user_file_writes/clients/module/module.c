/* A module written in C that writes the user's file with the C library. */
#include <fcntl.h>
#include <stdio.h>

void Write(const char* path)
{
    fclose(fopen(path, "w"));
    fclose(freopen(path, "a", stdout));
    close(open(path, O_WRONLY | O_APPEND));
    close(openat(AT_FDCWD, path, O_RDWR));
    fclose(fopen(path, "r"));
}
