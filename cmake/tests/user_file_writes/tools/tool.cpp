// A tool that copies into the user's file and makes a stream on it.
#include <filesystem>

void Copy(const std::string& path, int in, int out, IStream** stream)
{
    CreateFileStream(path, STGM_CREATE | STGM_WRITE, stream);
    ::copy_file_range(in, nullptr, out, nullptr, 1 << 20, 0);
    std::filesystem::copy("draft", path);
    ::sendfile(out, in, nullptr, 1 << 20);
}
