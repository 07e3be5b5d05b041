// The store as its users share it: damaged databases found, read-only storage read, writer
// processes at once, writers killed in the middle, and sources that are no regular file.
#include "store_fixture.h"

#include "testmain/child_process_check.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sched.h>
#include <set>
#include <span>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Every page of a small repository's database overwritten in turn, in a copy: check never
// calls such a copy sound (when it can open it at all).
TEST_F(repositoryStore, CheckFindsEveryDamagedPage)
{
    for (int i = 0; i < 20; ++i) {
        auto document = newObject("doc " + std::to_string(i), rootId, reportKind);
        document.properties["SI_SIZE"] = int64_t(i);
        document.addedFiles.push_back(staged(std::string(size_t(i) * 50, 'x')));
        store_->Commit(alice_, {document});
    }
    ASSERT_TRUE(store_->Check().empty());
    store_.reset(); // the log goes into the database when the last connection closes
    const std::string sound = readFile(folder_ / "repository.sqlite");
    const size_t pageSize = 4096;
    ASSERT_EQ(sound.size() % pageSize, 0u);
    const fs::path copy = base_ / "copy";
    fs::copy(folder_, copy, fs::copy_options::recursive);
    // Page 1 holds the header, which SQLite itself refuses to open when damaged.
    for (size_t page = 1; page < sound.size() / pageSize; ++page) {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        std::string damaged = sound;
        for (size_t at = 0; at < pageSize; ++at)
            damaged[page * pageSize + at] = char((at * 131 + page * 7) & 0xFF);
        writeFile(copy / "repository.sqlite", damaged);
        try {
            SqliteStore store(copy, StoreAccess::ReadOnly);
            EXPECT_FALSE(store.Check().empty());
        } catch (const StoreError&) {
            // refused when opened: no less a finding
        }
    }
    // The stored files are checked too: one cut short, one gone.
    store_ = std::make_unique<SqliteStore>(folder_);
    const auto fileOf = [&](const std::string& name) {
        const auto found =
            store_->Select(ParseQuery("SELECT * FROM CI_INFOOBJECTS WHERE SI_NAME = '" + name + "'"));
        return folder_ / "files" / std::to_string(found.at(0).files.at(0).id);
    };
    fs::resize_file(fileOf("doc 5"), 10);
    fs::remove(fileOf("doc 6"));
    const auto problems = store_->Check();
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("10 bytes instead of 250"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("missing"), std::string::npos) << problems[1];
}

// Not a database at all: the open is refused and nothing of it is kept (LeakSanitizer
// watches the connection).
TEST_F(repositoryStore, ADatabaseThatIsNoneIsRefused)
{
    store_.reset();
    writeFile(folder_ / "repository.sqlite", std::string(8192, 'Z'));
    for (const auto access : {StoreAccess::ReadWrite, StoreAccess::ReadOnly})
        EXPECT_THROW(SqliteStore(folder_, access), StoreError);
}

// A folder nobody may write to (not even root, whom the permission bits do not stop, is
// taken to write there): listed and fetched without a file made, and writes say why not.
TEST_F(repositoryStore, AReadOnlyRepositoryIsReadAndRefusesWrites)
{
    auto document = newObject("kept.rpt", rootId, reportKind);
    document.addedFiles.push_back(staged("kept bytes"));
    const auto kept = store_->Commit(alice_, {document})[0];
    store_.reset();
    const auto before = namesIn(folder_);
    fs::permissions(folder_ / "repository.sqlite", fs::perms::owner_read);
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);

    SqliteStore store(folder_);
    EXPECT_TRUE(store.ReadOnly());
    ASSERT_EQ(store.Select(ParseQuery("SELECT * FROM CI_INFOOBJECTS WHERE SI_NAME = 'kept.rpt'")).size(), 1u);
    store.CopyFileTo(kept.files[0].id, base_ / "fetched.rpt");
    EXPECT_EQ(readFile(base_ / "fetched.rpt"), "kept bytes");
    EXPECT_TRUE(store.Check().empty());
    const std::string bytes = "new";
    const std::vector<std::function<void()>> writes = {
        [&] { store.StageBytes(std::as_bytes(std::span(bytes.data(), bytes.size()))); },
        [&] { store.StageFile(base_ / "fetched.rpt"); },
        [&] { store.Commit(alice_, {newObject("new folder")}); },
        [&] {
            store.MakeFolders(alice_, {"a", "b"});
        },
        [&] { store.SetUser("bob", "pw"); },
        [&] { store.SetVersion(1000); },
    };
    for (const auto& write : writes) {
        try {
            write();
            ADD_FAILURE() << "a write went through";
        } catch (const StoreError& error) {
            EXPECT_EQ(error.failure(), Failure::AccessDenied);
            EXPECT_NE(std::string(error.what()).find("read-only"), std::string::npos) << error.what();
        }
    }
    EXPECT_EQ(namesIn(folder_), before);
    EXPECT_TRUE(namesIn(folder_ / "incoming").empty());
    fs::permissions(folder_, fs::perms::owner_all);
}

// A full disk: the repository is still listed and fetched, and a write says why it fails.
// The disk is a small file system of a child's own (skipped where mounting is not allowed).
TEST_F(repositoryStore, AFullDiskIsStillRead)
{
    constexpr int notAllowed = 77;
    const fs::path small = base_ / "small";
    fs::create_directory(small);
    const pid_t child = spawn([&] {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", small.c_str(), "tmpfs", 0, "size=1m") != 0)
            return notAllowed;
        const fs::path folder = small / "repo";
        SqliteStore::Create(folder, {});
        uint64_t fileId = 0;
        {
            SqliteStore store(folder);
            auto document = newObject("doc.rpt", rootId, reportKind);
            const std::string bytes = "kept bytes";
            document.addedFiles.push_back(
                store.StageBytes(std::as_bytes(std::span(bytes.data(), bytes.size()))));
            fileId = store.Commit(alice_, {document})[0].files.at(0).id;
        }
        std::ofstream fill(small / "fill", std::ios::binary);
        const std::string block(4096, 'f');
        while (fill.write(block.data(), std::streamsize(block.size())) && fill.flush()) {
        }
        SqliteStore store(folder);
        if (!store.ReadOnly() || store.Select(ParseQuery("SELECT * FROM CI_INFOOBJECTS")).size() != 2)
            return 1;
        store.CopyFileTo(fileId, base_ / "fetched.rpt");
        if (readFile(base_ / "fetched.rpt") != "kept bytes")
            return 2;
        try {
            store.SetVersion(1000);
            return 3;
        } catch (const StoreError& error) {
            return error.failure() == Failure::AccessDenied ? 0 : 4;
        }
    });
    const int code = exitCodeOf(child);
    if (code == notAllowed)
        GTEST_SKIP() << "no file system of its own can be mounted here";
    EXPECT_EQ(code, 0);
}

// A repository shared with a group: the documents its members store are the group's to read,
// whoever stored them.
TEST_F(repositoryStore, AGroupsRepositoryKeepsDocumentsReadableByTheGroup)
{
    const group* entry = getgrgid(getegid());
    ASSERT_NE(entry, nullptr);
    const fs::path folder = base_ / "shared";
    SqliteStore::Create(folder, {entry->gr_name, false});
    SqliteStore store(folder);
    auto document = newObject("doc.rpt", rootId, reportKind);
    const std::string bytes = "for the group";
    document.addedFiles.push_back(store.StageBytes(std::as_bytes(std::span(bytes.data(), bytes.size()))));
    const auto record = store.Commit(alice_, {document})[0];
    struct stat info {
    }, shared{};
    ASSERT_EQ(stat((folder / "files" / std::to_string(record.files[0].id)).c_str(), &info), 0);
    ASSERT_EQ(stat(folder.c_str(), &shared), 0);
    EXPECT_EQ(info.st_mode & 0777, 0660u);
    EXPECT_EQ(info.st_gid, shared.st_gid);
}

// Two writer processes put documents into one new folder path at once, each its own and
// both the same shared names: every put succeeds and every document reads back whole.
TEST_F(repositoryStore, WriterProcessesAtOnceEachGetTheirsIn)
{
    constexpr int puts = 100;
    const auto content = [](char writer, int i) {
        return std::string(1, writer) + std::to_string(i) + std::string(size_t(i % 7) * 100, writer);
    };
    store_.reset();
    std::vector<pid_t> writers;
    for (const char writer : {'a', 'b'})
        writers.push_back(spawn([&, writer] {
            SqliteStore store(folder_);
            for (int i = 0; i < puts; ++i) {
                const std::string bytes = content(writer, i);
                // Every other put goes to a name both writers use.
                const std::string name =
                    i % 2 ? std::string(1, writer) + std::to_string(i) : "shared" + std::to_string(i);
                store.Put(alice_, {"Reports", "2026"}, name, reportKind,
                          store.StageBytes(std::as_bytes(std::span(bytes.data(), bytes.size()))));
            }
            return 0;
        }));
    for (const pid_t writer : writers)
        EXPECT_EQ(exitCodeOf(writer), 0);

    store_ = std::make_unique<SqliteStore>(folder_);
    EXPECT_TRUE(store_->Check().empty());
    const auto folders = store_->Select(ParseQuery("SELECT * FROM CI_INFOOBJECTS WHERE SI_NAME = '2026'"));
    ASSERT_EQ(folders.size(), 1u);
    const auto documents = store_->Select(
        ParseQuery("SELECT * FROM CI_INFOOBJECTS WHERE SI_PARENTID = " + std::to_string(folders[0].id)));
    EXPECT_EQ(documents.size(), size_t(puts / 2 * 3)); // each writer's own, and the shared ones
    for (const auto& document : documents) {
        SCOPED_TRACE(document.name);
        ASSERT_EQ(document.files.size(), 1u);
        const std::string stored = readFile(folder_ / "files" / std::to_string(document.files[0].id));
        const int i = std::stoi(document.name.substr(document.name.starts_with("shared") ? 6 : 1));
        if (document.name.starts_with("shared"))
            EXPECT_TRUE(stored == content('a', i) || stored == content('b', i));
        else
            EXPECT_EQ(stored, content(document.name[0], i));
    }
}

// A writer left waiting to be killed (as above) ends when the test that started it dies
// first, and with it the test's output that it shares: CTest reads that to its end.
TEST_F(repositoryStore, AWriterLeftWaitingEndsWithItsTest)
{
    store_.reset();
    const testmain::StarterKilled watched = testmain::KillStarterAndWatch(
        [&] {
            return spawn([&] {
                SqliteStore store(folder_);
                const std::string bytes = "waiting";
                const auto staged = store.StageBytes(std::as_bytes(std::span(bytes.data(), bytes.size())));
                for (;;)
                    pause();
                return 0;
            });
        },
        std::chrono::seconds(30));
    ASSERT_GT(watched.started, 0) << watched.starterOutput;
    EXPECT_TRUE(watched.startedEnded) << "the writer " << watched.started << " outlived its test";
    EXPECT_TRUE(watched.outputClosed) << "the test's output was held open";
    if (!watched.startedEnded)
        kill(watched.started, SIGKILL);
}

// A writer's staged file stays while the writer lives, also when another opens the
// repository; once the writer is killed, the next open removes it.
TEST_F(repositoryStore, StagedFilesOfDeadWritersAreRemovedOnOpen)
{
    int ready[2], hold[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(hold), 0);
    store_.reset();
    const pid_t writer = spawn([&] {
        SqliteStore store(folder_);
        const std::string bytes(100000, 'p');
        const auto staged = store.StageBytes(std::as_bytes(std::span(bytes.data(), bytes.size())));
        char signal = 1;
        (void)!write(ready[1], &signal, 1);
        (void)!read(hold[0], &signal, 1); // killed here
        return 0;
    });
    char signal = 0;
    ASSERT_EQ(read(ready[0], &signal, 1), 1);
    const fs::path incoming = folder_ / "incoming";
    ASSERT_EQ(namesIn(incoming).size(), 1u);

    EXPECT_TRUE(SqliteStore(folder_).Check().empty()) << "a live writer's file is no leftover";
    EXPECT_EQ(namesIn(incoming).size(), 1u) << "a live writer's file stays";

    kill(writer, SIGKILL);
    EXPECT_EQ(exitCodeOf(writer), 128 + SIGKILL);
    EXPECT_FALSE(SqliteStore(folder_, StoreAccess::ReadOnly).Check().empty()) << "reading lists it";
    EXPECT_EQ(namesIn(incoming).size(), 1u);
    store_ = std::make_unique<SqliteStore>(folder_);
    EXPECT_TRUE(namesIn(incoming).empty());
    EXPECT_TRUE(store_->Check().empty());
    for (int fd : {ready[0], ready[1], hold[0], hold[1]})
        close(fd);
}

// Only regular files are staged or written over: a FIFO (no writer: opening it would wait
// for ever), a device without end, a folder.
TEST_F(repositoryStore, OnlyRegularFilesAreTakenAndWritten)
{
    const fs::path fifo = base_ / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const fs::path& source : {fifo, fs::path("/dev/zero"), base_}) {
        SCOPED_TRACE(source.string());
        try {
            store_->StageFile(source);
            ADD_FAILURE() << "staged";
        } catch (const StoreError& error) {
            EXPECT_EQ(error.failure(), Failure::InvalidArgument);
        }
    }
    EXPECT_TRUE(namesIn(folder_ / "incoming").empty());

    auto document = newObject("doc.rpt", rootId, reportKind);
    document.addedFiles.push_back(staged("bytes"));
    const auto record = store_->Commit(alice_, {document})[0];
    EXPECT_THROW(store_->CopyFileTo(record.files[0].id, fifo), StoreError);
    struct stat info {
    };
    ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the FIFO is left alone";
}
