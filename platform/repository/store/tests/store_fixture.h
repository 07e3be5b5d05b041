// A new repository in a temporary folder for each test, and the helpers the tests share.
#pragma once

#include "sqlite_store.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;
using namespace repository;

namespace storetest
{

inline std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
inline void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class repositoryStore : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "repostore.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        base_ = pattern;
        folder_ = base_ / "repo";
        SqliteStore::Create(folder_, {});
        store_ = std::make_unique<SqliteStore>(folder_);
    }
    void TearDown() override
    {
        store_.reset();
        fs::remove_all(base_);
    }
    ObjectChange newObject(const std::string& name, uint32_t parent = rootId, const char* kind = folderKind)
    {
        ObjectChange change;
        change.name = name;
        change.parentId = parent;
        change.progId = kind;
        return change;
    }
    std::shared_ptr<StagedFile> staged(const std::string& text)
    {
        return store_->StageBytes(std::as_bytes(std::span(text.data(), text.size())));
    }
    std::vector<ObjectRecord> all() { return store_->Select(ParseQuery("SELECT * FROM CI_INFOOBJECTS")); }

    fs::path base_;
    fs::path folder_;
    std::unique_ptr<SqliteStore> store_;
    Principal alice_{"alice", false};
};

} // namespace storetest

using namespace storetest;
