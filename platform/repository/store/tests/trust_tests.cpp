// The store trusts nothing in its folders: links and entries that are no regular file,
// stored files swapped or changed, stores made before content hashes, leftovers of writers
// killed after their commit, and readers while a writer replaces the document.
#include "store_fixture.h"

#include <sqlite3.h>

#include <functional>
#include <map>
#include <poll.h>
#include <sys/stat.h>

namespace
{

// What a folder holds, by name: a regular file's bytes, or the kind of anything else.
std::map<std::string, std::string> contentsOf(const fs::path& folder)
{
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::directory_iterator(folder))
        contents[entry.path().filename().string()] = entry.is_symlink()        ? "<link>"
                                                     : entry.is_regular_file() ? readFile(entry.path())
                                                                               : "<other>";
    return contents;
}

std::span<const std::byte> bytesOf(const std::string& text)
{
    return std::as_bytes(std::span(text.data(), text.size()));
}

void swapFiles(const fs::path& a, const fs::path& b)
{
    const fs::path aside = a.string() + ".aside";
    fs::rename(a, aside);
    fs::rename(b, a);
    fs::rename(aside, b);
}

} // namespace

// Each case damages a store holding one document, pointing into a folder outside the store.
// Whatever is then opened, put, fetched and checked: nothing outside changes, none of its
// bytes is handed out as the document, the damaged entry stays for its owner to look at,
// and the store says what is wrong.
TEST_F(repositoryStore, NothingIsFollowedOutOfTheStore)
{
    struct Case {
        const char* name;
        std::function<void(const fs::path& repo, const fs::path& stored, const fs::path& outside)> damage;
        const char* left;     // the damaged entry, still there afterwards
        const char* reported; // in what the store says
    };
    const Case cases[] = {
        {"incoming is a link",
         [](const fs::path& repo, const fs::path&, const fs::path& outside) {
             fs::remove_all(repo / "incoming");
             fs::create_directory_symlink(outside, repo / "incoming");
         },
         "incoming", "incoming: it is a symbolic link"},
        {"files is a link",
         [](const fs::path& repo, const fs::path&, const fs::path& outside) {
             fs::rename(repo / "files", repo.parent_path() / (repo.filename().string() + "-files"));
             fs::create_directory_symlink(outside, repo / "files");
         },
         "files", "files: it is a symbolic link"},
        {"a stored file is a link",
         [](const fs::path&, const fs::path& stored, const fs::path& outside) {
             fs::remove(stored);
             fs::create_symlink(outside / "secret", stored);
         },
         "files/1", "not a regular file: files/1"},
        {"a stored file is a FIFO",
         [](const fs::path&, const fs::path& stored, const fs::path&) {
             fs::remove(stored);
             ASSERT_EQ(mkfifo(stored.c_str(), 0600), 0);
         },
         "files/1", "not a regular file: files/1"},
        {"a stored file without a row is a link",
         [](const fs::path& repo, const fs::path&, const fs::path& outside) {
             fs::create_symlink(outside / "1", repo / "files" / "7");
         },
         "files/7", "not a regular file: files/7"},
        {"a staged file is a link",
         [](const fs::path& repo, const fs::path&, const fs::path& outside) {
             fs::create_symlink(outside / "secret", repo / "incoming" / "in.0000000000000001");
         },
         "incoming/in.0000000000000001", "incoming/in.0000000000000001 (not a regular file)"},
        {"the database's log is a link",
         [](const fs::path& repo, const fs::path&, const fs::path& outside) {
             fs::create_symlink(outside / "secret", repo / "repository.sqlite-wal");
         },
         "repository.sqlite-wal", "repository.sqlite-wal is not a regular file (a link)"},
    };
    store_.reset();
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path repo = base_ / ("repo" + std::to_string(++number));
        const fs::path outside = base_ / ("outside" + std::to_string(number));
        fs::create_directory(outside);
        writeFile(outside / "1", "victim");
        writeFile(outside / "secret", "secret bytes");
        writeFile(outside / "in.old", "a file of someone else's");
        SqliteStore::Create(repo, {});
        uint64_t fileId = 0;
        {
            SqliteStore store(repo);
            auto document = newObject("doc.rpt", rootId, reportKind);
            document.addedFiles.push_back(store.StageBytes(bytesOf("stored bytes")));
            fileId = store.Commit(alice_, {document})[0].files.at(0).id;
        }
        ASSERT_EQ(fileId, 1u);
        c.damage(repo, repo / "files" / "1", outside);
        const auto before = contentsOf(outside);
        const fs::path fetched = base_ / "fetched.rpt";
        std::string said;
        try {
            SqliteStore store(repo);
            try {
                auto added = newObject("new.rpt", rootId, reportKind);
                added.addedFiles.push_back(store.StageBytes(bytesOf("new bytes")));
                store.Commit(alice_, {added});
            } catch (const StoreError& error) {
                said += error.what();
            }
            try {
                store.CopyFileTo(fileId, fetched);
                EXPECT_EQ(readFile(fetched), "stored bytes");
            } catch (const StoreError& error) {
                said += error.what();
                EXPECT_FALSE(fs::exists(fetched));
            }
            for (const auto& problem : SqliteStore(repo, StoreAccess::ReadOnly).Check())
                said += problem + "\n";
        } catch (const StoreError& error) {
            said += error.what();
        }
        EXPECT_EQ(contentsOf(outside), before);
        EXPECT_TRUE(fs::symlink_status(repo / c.left).type() != fs::file_type::not_found);
        EXPECT_NE(said.find(c.reported), std::string::npos) << said;
        fs::remove(fetched);
    }
}

// Stored files swapped (of equal or different size) or changed in place: neither a get nor
// a copy hands them out, check names each, and the documents left alone still come out.
TEST_F(repositoryStore, AFileThatIsNotWhatWasStoredIsNeverHandedOut)
{
    const std::vector<std::string> texts = {"first of four", "other of four", "short", "a longer document"};
    struct Case {
        const char* name;
        std::function<void(const std::vector<fs::path>& files)> damage;
        std::vector<size_t> damaged;
        const char* reported;
    };
    const Case cases[] = {
        {"two of equal size swapped",
         [](const auto& files) { swapFiles(files[0], files[1]); },
         {0, 1},
         "content hash"},
        {"two of different size swapped",
         [](const auto& files) { swapFiles(files[2], files[3]); },
         {2, 3},
         "bytes instead of"},
        {"bytes added",
         [](const auto& files) { std::ofstream(files[2], std::ios::app) << "more"; },
         {2},
         "9 bytes instead of 5"},
        {"one byte changed in place",
         [](const auto& files) {
             std::fstream file(files[3], std::ios::in | std::ios::out | std::ios::binary);
             file.seekp(4);
             file.put('L');
         },
         {3},
         "content hash"},
    };
    store_.reset();
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path repo = base_ / ("repo" + std::to_string(++number));
        SqliteStore::Create(repo, {});
        SqliteStore store(repo);
        std::vector<uint32_t> objects;
        std::vector<uint64_t> ids;
        std::vector<fs::path> files;
        for (size_t i = 0; i < texts.size(); ++i) {
            const auto stored = store.Put(alice_, {}, "doc" + std::to_string(i), reportKind,
                                          store.StageBytes(bytesOf(texts[i])));
            objects.push_back(stored.id);
            ids.push_back(stored.files.at(0).id);
            files.push_back(repo / "files" / std::to_string(ids.back()));
        }
        c.damage(files);
        const fs::path fetched = base_ / "fetched.rpt";
        for (size_t i = 0; i < texts.size(); ++i) {
            SCOPED_TRACE(texts[i]);
            const bool damaged = std::find(c.damaged.begin(), c.damaged.end(), i) != c.damaged.end();
            for (const auto& fetch :
                 std::vector<std::function<void()>>{[&] { store.CopyFileTo(ids[i], fetched); },
                                                    [&] { store.GetDocument(objects[i], fetched); }}) {
                fs::remove(fetched);
                if (damaged) {
                    EXPECT_THROW(fetch(), StoreError);
                    EXPECT_FALSE(fs::exists(fetched));
                } else {
                    fetch();
                    EXPECT_EQ(readFile(fetched), texts[i]);
                }
            }
        }
        const auto problems = store.Check();
        EXPECT_EQ(problems.size(), c.damaged.size());
        for (const auto& problem : problems)
            EXPECT_NE(problem.find(c.reported), std::string::npos) << problem;
    }
}

// A store made before files had hashes is read as it was (sizes checked) while it is open
// for reading only; its first read-write open hashes every file whose size is the recorded
// one, and from then on a file swapped for one of equal size is caught.
TEST_F(repositoryStore, AStoreWithoutHashesGainsThemOnItsFirstWriteOpen)
{
    const auto kept = store_->Put(alice_, {}, "kept", reportKind, staged("kept bytes"));
    const auto cut = store_->Put(alice_, {}, "cut", reportKind, staged("bytes to be cut"));
    store_.reset();
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((folder_ / "repository.sqlite").c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "ALTER TABLE files DROP COLUMN sha256", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    fs::resize_file(folder_ / "files" / std::to_string(cut.files.at(0).id), 5);
    const fs::path fetched = base_ / "fetched.rpt";
    {
        SqliteStore old(folder_, StoreAccess::ReadOnly);
        old.GetDocument(kept.id, fetched);
        EXPECT_EQ(readFile(fetched), "kept bytes");
        EXPECT_THROW(old.GetDocument(cut.id, fetched), StoreError);
    }
    store_ = std::make_unique<SqliteStore>(folder_);
    store_->GetDocument(kept.id, fetched);
    EXPECT_EQ(readFile(fetched), "kept bytes");
    EXPECT_THROW(store_->GetDocument(cut.id, fetched), StoreError);
    const auto problems = store_->Check();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("5 bytes instead of 15"), std::string::npos) << problems[0];

    writeFile(folder_ / "files" / std::to_string(kept.files.at(0).id), "kept BYTES");
    EXPECT_THROW(store_->GetDocument(kept.id, fetched), StoreError);
    EXPECT_EQ(readFile(fetched), "kept bytes") << "the earlier copy stays as it was";
}

// A put onto the name of a folder, or files added to a new folder, are refused: a folder
// holds no file.
TEST_F(repositoryStore, AFolderHoldsNoFile)
{
    const uint32_t folder = store_->MakeFolders(alice_, {"Reports"});
    try {
        store_->Put(alice_, {}, "REPORTS", reportKind, staged("bytes"));
        FAIL() << "stored on a folder";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.failure(), Failure::NameExists);
    }
    auto made = newObject("New folder");
    made.addedFiles.push_back(staged("bytes"));
    EXPECT_THROW(store_->Commit(alice_, {made}), StoreError);
    EXPECT_TRUE(store_->Find(folder)->files.empty());
    EXPECT_EQ(all().size(), 2u);
    EXPECT_TRUE(store_->Check().empty());
}

// A writer killed after placing its file, before or after its commit, leaves a stored file
// without a row (the one it replaced, or its own): a read-only check lists it, and the next
// read-write open removes it, the document being the old or the new one whole.
TEST_F(repositoryStore, AWriterKilledAroundItsCommitLeavesNothingForLong)
{
    struct Case {
        const char* killedAt;
        const char* document;
    };
    for (const Case& c : {Case{"commit", "old bytes"}, Case{"committed", "new bytes"}}) {
        SCOPED_TRACE(c.killedAt);
        store_ = std::make_unique<SqliteStore>(folder_);
        const auto document = store_->Put(alice_, {}, "doc", reportKind, staged("old bytes"));
        store_.reset();
        const pid_t writer = spawn([&] {
            SqliteStore store(folder_);
            store.SetFaultHook([&](const char* step) {
                if (std::string(step) == c.killedAt)
                    _exit(9);
            });
            store.Put(alice_, {}, "doc", reportKind, store.StageBytes(bytesOf("new bytes")));
            return 0;
        });
        ASSERT_EQ(exitCodeOf(writer), 9);
        const auto problems = SqliteStore(folder_, StoreAccess::ReadOnly).Check();
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find("without its object"), std::string::npos) << problems[0];
        SqliteStore store(folder_);
        EXPECT_TRUE(store.Check().empty());
        store.GetDocument(document.id, base_ / "fetched.rpt");
        EXPECT_EQ(readFile(base_ / "fetched.rpt"), c.document);
    }
}

// A writer replaces the document between a get's lookup and its open, once in this process
// (at that very step) and then again and again from another process: every get gives one
// of the document's versions whole.
TEST_F(repositoryStore, AGetWhileTheDocumentIsReplacedGivesAWholeVersion)
{
    const auto version = [](int i) {
        return "version " + std::to_string(i) + std::string(size_t(i % 5) * 1000, '.');
    };
    const uint32_t document = store_->Put(alice_, {}, "doc", reportKind, staged(version(0))).id;
    const fs::path fetched = base_ / "fetched.rpt";
    {
        SqliteStore writer(folder_);
        int replaced = 0;
        store_->SetFaultHook([&](const char* step) {
            if (std::string(step) == "looked up" && replaced++ == 0)
                writer.Put(alice_, {}, "doc", reportKind, writer.StageBytes(bytesOf(version(1))));
        });
        store_->GetDocument(document, fetched);
        store_->SetFaultHook({});
        EXPECT_EQ(replaced, 2) << "looked up again";
        EXPECT_EQ(readFile(fetched), version(1));
    }
    int running[2];
    ASSERT_EQ(pipe(running), 0);
    const pid_t writer = spawn([&] {
        close(running[0]);
        SqliteStore store(folder_);
        for (int i = 2; i <= 60; ++i)
            store.Put(alice_, {}, "doc", reportKind, store.StageBytes(bytesOf(version(i))));
        return 0;
    });
    close(running[1]);
    int gets = 0, failures = 0;
    std::string failure;
    // The pipe reads end-of-file when the writer is done.
    for (pollfd alive{running[0], POLLIN, 0}; poll(&alive, 1, 0) == 0; ++gets) {
        try {
            store_->GetDocument(document, fetched);
            const std::string got = readFile(fetched);
            if (got != version(std::stoi(got.substr(8))))
                throw std::runtime_error("a torn version: " + got.substr(0, 20));
        } catch (const std::exception& error) {
            ++failures;
            failure = error.what();
        }
    }
    close(running[0]);
    EXPECT_EQ(exitCodeOf(writer), 0);
    EXPECT_EQ(failures, 0) << failure << " (of " << gets << " gets)";
    // Once the writer is done, a get gives its last version.
    store_->GetDocument(document, fetched);
    EXPECT_EQ(readFile(fetched), version(60));
    EXPECT_TRUE(store_->Check().empty());
}
