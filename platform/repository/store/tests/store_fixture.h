// A new repository in a temporary folder for each test, and the helpers the tests share.
#pragma once

#include "repository/store/sqlite_store.h"
#include "testmain/child_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace repository;

namespace storetest
{

// Reads the whole file as bytes; a file that cannot be opened yields an empty string rather than
// an error.
inline std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
// Creates or truncates the file; a failed write goes unreported.
inline void writeFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Runs `work` in a child process; its exit code (1 when it threw). The child is killed when
// the calling thread ends, so that one left waiting never outlives the test.
template <class Work> inline pid_t spawn(Work&& work)
{
    const pid_t child = testmain::ForkTiedToThisThread();
    if (child == 0) {
        int code = 0;
        try {
            code = work();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "child %d: %s\n", int(getpid()), error.what());
            code = 1;
        } catch (...) {
            code = 1;
        }
        // _exit keeps the child from returning into the test runner, running exit handlers or
        // flushing stdio buffers it inherited from the parent.
        _exit(code);
    }
    return child;
}

// Waits for the child. A normal exit gives its code, and a signal gives 128 plus its number, so
// SIGKILL (9) gives 137. A failed wait gives -1, as a second call for the same child does.
inline int exitCodeOf(pid_t child)
{
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Sorted, so two listings of the same folder compare equal whatever order the directory returns.
inline std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class repositoryStore : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // base_ is a fresh private directory. The repository lives in its repo subfolder, leaving
        // room beside it for copies and fetched files that TearDown removes along with it.
        std::string pattern = (fs::temp_directory_path() / "repostore.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        base_ = pattern;
        folder_ = base_ / "repo";
        SqliteStore::Create(folder_, {});
        store_ = std::make_unique<SqliteStore>(folder_);
    }
    void TearDown() override
    {
        // The store is closed before its folder is removed.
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
    // Stages through store_, so it needs an open store.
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
