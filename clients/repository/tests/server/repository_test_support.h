// What the repository's tests share: running the repository tool, the thread's error text
// and a file's bytes.
#pragma once

#include "com/error_info.h"
#include "com/ptr.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace repotest
{

// The tool (REPOTOOL) with its arguments; `input` goes to its standard input. Its exit code.
inline int repotool(const std::string& arguments, const std::string& input = "")
{
    FILE* pipe = popen((std::string(REPOTOOL) + " " + arguments + " >/dev/null").c_str(), "w");
    if (!pipe)
        return -1;
    std::fputs(input.c_str(), pipe);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The description of the thread's error information, which it takes.
inline std::u16string errorText()
{
    CComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info) != S_OK)
        return {};
    CComBSTR text;
    info->GetDescription(&text);
    return std::u16string(text.view());
}

inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace repotest
