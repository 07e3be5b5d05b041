// A program that writes a file as the watch's cases ask: through the one writer, or in place.
//     user_file_write_program writer|in-place FILE TEXT
#include "userfile/user_file_writer.h"

#include <cstdio>
#include <cstring>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    if (std::strcmp(argv[1], "in-place") == 0) {
        std::ofstream(argv[2]) << argv[3];
        return 0;
    }
    try {
        userfile::WriteUserFile(argv[2], argv[3], std::strlen(argv[3]));
    } catch (const userfile::WriteError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
