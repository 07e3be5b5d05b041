// A temporary folder a benchmark fills once and removes at exit, and the folder of many small
// report files the file benchmarks list.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

struct BenchFolder {
    std::filesystem::path path;
    explicit BenchFolder(const std::string& name)
        : path(std::filesystem::temp_directory_path() / (name + "." + std::to_string(getpid())))
    {
        std::filesystem::create_directories(path);
    }
    ~BenchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
};

// "Report 0.rpt" ... "Report <count - 1>.rpt", one byte each.
inline void writeManyReports(const std::filesystem::path& dir, int count)
{
    std::filesystem::create_directories(dir);
    for (int i = 0; i < count; ++i)
        std::ofstream(dir / ("Report " + std::to_string(i) + ".rpt")) << "r";
}
