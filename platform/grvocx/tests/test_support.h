// Shared pieces of the engine's tests: a temporary folder, the block library, and an engine
// with a scripted user.
#pragma once

#include "grvocx/grvocx.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace grvocx::test
{

inline std::string readFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const std::filesystem::path& p, const std::string& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string blockLibrary()
{
    return GRVOCX_BLOCK_LIBRARY;
}

class TempDir
{
  public:
    TempDir()
    {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("grvocx-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::string base(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

// An engine whose point input is scripted, with helpers to open layers as the program does.
class EngineTest : public ::testing::Test
{
  protected:
    EngineTest() { engine.setPointInput(&user); }

    // The current layer gets a fresh file set "name" and becomes bound to it.
    void openLayer(int layer, const std::string& name)
    {
        engine.SetCurrentLayer(layer);
        engine.CreateLayerFile(dir.base(name), 50);
        engine.AttachLayerFile(dir.base(name), name);
    }
    void openBlocksLayer(int layer = 20)
    {
        engine.SetCurrentLayer(layer);
        engine.CreateLayerFile(dir.base("blocks"), 50);
        engine.LoadDrawing(blockLibrary());
        engine.AttachLayerFile(dir.base("blocks"), "Blocks");
    }
    // Every field of every live record of the current layer, walking the cursor from the first
    // record of section key (as the program walks).
    std::vector<std::string> walk(const std::string& key = "E")
    {
        std::vector<std::string> out;
        engine.SeekEntity(key);
        if (!engine.Found())
            return out;
        for (; !engine.EndOfRecords(); engine.NextRecord(1)) {
            std::string row;
            for (const auto& f : fieldSpecs())
                row += engine.GetField(f.name) + "|";
            out.push_back(row);
        }
        return out;
    }

    TempDir dir; // declared first: the engine writes its files on destruction
    ScriptedPointInput user;
    Grvocx engine;
};

} // namespace grvocx::test
