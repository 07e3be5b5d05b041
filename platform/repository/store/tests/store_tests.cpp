// The embedded store: accounts, unique names, rights, and commits and copies that either
// finish or leave everything as it was.
#include "store_fixture.h"

#include <sys/stat.h>

TEST_F(repositoryStore, FolderIsTheOwnersAloneAndIsNotMadeTwice)
{
    struct stat info {
    };
    ASSERT_EQ(stat(folder_.c_str(), &info), 0);
    // Create makes the folder accessible to its owner only and refuses a folder that exists;
    // opening a folder with no repository throws.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_THROW(SqliteStore::Create(folder_, {}), StoreError);
    EXPECT_THROW(SqliteStore(base_ / "none"), StoreError);
}

TEST_F(repositoryStore, LogonFailsAlikeForUnknownUsersAndWrongPasswords)
{
    store_->SetUser("alice", "s3cret");
    // The account name is matched regardless of case and the stored spelling comes back; an
    // unknown user and a wrong password both give an empty result.
    EXPECT_EQ(store_->Authenticate(LogonKind::Account, "ALICE", "s3cret")->name, "alice");
    EXPECT_FALSE(store_->Authenticate(LogonKind::Account, "alice", "wrong"));
    EXPECT_FALSE(store_->Authenticate(LogonKind::Account, "bob", "s3cret"));
    EXPECT_FALSE(store_->Authenticate(LogonKind::HostUser, "", "")) << "host logon is off unless asked for";
    // The password is nowhere in the database file in clear.
    EXPECT_EQ(readFile(folder_ / "repository.sqlite").find("s3cret"), std::string::npos);

    // Created with the second option set, the store accepts host logon; only the name it reports
    // is taken, and an altered one is refused.
    SqliteStore::Create(base_ / "host", {"", true});
    SqliteStore host(base_ / "host");
    const auto user = host.Authenticate(LogonKind::HostUser, "", "");
    ASSERT_TRUE(user);
    EXPECT_TRUE(user->hostUser);
    EXPECT_FALSE(host.Authenticate(LogonKind::HostUser, user->name + "x", ""));
}

TEST_F(repositoryStore, NamesAreUniquePerFolderIgnoringCase)
{
    const auto made = store_->Commit(alice_, {newObject("Reports")});
    ASSERT_EQ(made.size(), 1u);
    EXPECT_GT(made[0].id, 0u);
    try {
        // The same name in other case under the same parent is refused as NameExists; under
        // another parent it is allowed.
        store_->Commit(alice_, {newObject("REPORTS")});
        FAIL() << "a second folder of the same name";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.failure(), Failure::NameExists);
    }
    EXPECT_NO_THROW(store_->Commit(alice_, {newObject("reports", made[0].id)}));
    // 999 names no object here, and a report cannot be a parent.
    EXPECT_THROW(store_->Commit(alice_, {newObject("x", 999)}), StoreError) << "no such folder";
    const auto report = store_->Commit(alice_, {newObject("r", rootId, reportKind)});
    EXPECT_THROW(store_->Commit(alice_, {newObject("inside", report[0].id)}), StoreError)
        << "a report holds nothing";
}

TEST_F(repositoryStore, ADeniedRightIsEnforcedAtCommit)
{
    const auto folder = store_->Commit(alice_, {newObject("Shared")});
    // The denial is per user: bob loses the right on this folder while alice keeps it.
    store_->Deny(folder[0].id, "bob", rightAddObjects);
    const Principal bob{"bob", false};
    EXPECT_FALSE(store_->HasRight(bob, folder[0].id, rightAddObjects));
    EXPECT_TRUE(store_->HasRight(alice_, folder[0].id, rightAddObjects));
    try {
        store_->Commit(bob, {newObject("mine", folder[0].id)});
        FAIL() << "bob may not add";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.failure(), Failure::AccessDenied);
    }
    // Still only the objects there before bob's attempt: the refused commit added nothing.
    EXPECT_EQ(all().size(), 2u);
}

TEST_F(repositoryStore, ConditionsAreBoundNotSpliced)
{
    auto change = newObject("x' OR '1'='1", rootId, reportKind);
    change.properties["SI_OWNER"] = std::string("alice");
    store_->Commit(alice_, {newObject("a"), change, newObject("b")});
    // Runs a condition through ParseQuery and Select and lists the names found, in the order
    // Select returns them.
    const auto hits = [&](const std::string& where) {
        std::vector<std::string> names;
        for (const auto& r : store_->Select(ParseQuery("SELECT * FROM CI_INFOOBJECTS WHERE " + where)))
            names.push_back(r.name);
        return names;
    };
    // With doubled quotes, the odd name is matched exactly and its fragments act as plain data, so
    // 'x' alone finds nothing. Name and progid comparisons ignore case, so 'B' finds b, and a
    // property set at commit can be queried.
    EXPECT_EQ(hits("SI_NAME = 'x'' OR ''1''=''1'"), std::vector<std::string>{"x' OR '1'='1"});
    EXPECT_EQ(hits("SI_NAME = 'x'"), std::vector<std::string>{});
    EXPECT_EQ(hits("SI_PARENTID = 0  AND (SI_NAME = 'B' OR SI_NAME = 'a')"),
              (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(hits("SI_OWNER = 'alice'"), std::vector<std::string>{"x' OR '1'='1"});
    EXPECT_EQ(hits("SI_PROGID = 'quarzelenterprise.report'").size(), 1u);
}

// A commit that adds an object with a file and replaces the file of another fails at each
// of its steps in turn: objects, files and the disk are as they were, and nothing is left.
TEST_F(repositoryStore, CommitIsAllOrNothing)
{
    auto first = newObject("kept.rpt", rootId, reportKind);
    first.addedFiles.push_back(staged("old"));
    const auto kept = store_->Commit(alice_, {first})[0];
    ASSERT_EQ(kept.files.size(), 1u);
    const auto before = all();

    // Each round makes the fault hook throw at one named step of the commit. Whatever the step,
    // the object count, the kept file's id and its bytes must match the state before.
    for (const char* failing : {"begin", "object", "properties", "file", "commit"}) {
        SCOPED_TRACE(failing);
        store_->SetFaultHook([&](const char* step) {
            if (std::string(step) == failing)
                throw StoreError(Failure::Io, "injected");
        });
        auto added = newObject("new.rpt", rootId, reportKind);
        added.addedFiles.push_back(staged("new"));
        added.properties["SI_SIZE"] = int64_t(3);
        ObjectChange replace = newObject(kept.name, rootId, reportKind);
        replace.id = kept.id;
        replace.replacedFiles[kept.files[0].id] = staged("replacement");
        EXPECT_THROW(store_->Commit(alice_, {replace, added}), StoreError);
        // The hook is cleared before checking, so the reads and later commits run without it.
        store_->SetFaultHook({});
        const auto after = all();
        ASSERT_EQ(after.size(), before.size());
        // The kept object is expected last in the listing, so its file id is compared there.
        EXPECT_EQ(after.back().files[0].id, kept.files[0].id);
        EXPECT_EQ(readFile(folder_ / "files" / std::to_string(kept.files[0].id)), "old");
    }
    // The message is built only when the expectation fails, that is when Check returned something,
    // so front() has an element.
    EXPECT_TRUE(store_->Check().empty()) << store_->Check().front();

    ObjectChange replace = newObject("renamed.rpt", rootId, reportKind);
    replace.id = kept.id;
    replace.replacedFiles[kept.files[0].id] = staged("replacement");
    // Without a fault, one change both renames the object and replaces its file.
    const auto done = store_->Commit(alice_, {replace})[0];
    EXPECT_EQ(done.name, "renamed.rpt");
    ASSERT_EQ(done.files.size(), 1u);
    EXPECT_EQ(readFile(folder_ / "files" / std::to_string(done.files[0].id)), "replacement");
    EXPECT_TRUE(store_->Check().empty());
}

TEST_F(repositoryStore, ACopyThatFailsLeavesTheTargetAsItWas)
{
    auto object = newObject("doc.rpt", rootId, reportKind);
    object.addedFiles.push_back(staged("stored bytes"));
    const auto record = store_->Commit(alice_, {object})[0];
    const fs::path target = base_ / "out" / "doc.rpt";
    fs::create_directories(target.parent_path());
    writeFile(target, "previous");

    // Failing at opening, copying or renaming must leave the old target bytes and no other entry
    // in its folder, so no partial or temporary file stays behind.
    for (const char* failing : {"open", "copy", "rename"}) {
        SCOPED_TRACE(failing);
        store_->SetFaultHook([&](const char* step) {
            if (std::string(step) == failing)
                throw StoreError(Failure::Io, "injected");
        });
        EXPECT_THROW(store_->CopyFileTo(record.files[0].id, target), StoreError);
        EXPECT_EQ(readFile(target), "previous");
        EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), {}), 1);
    }
    store_->SetFaultHook({});
    store_->CopyFileTo(record.files[0].id, target);
    EXPECT_EQ(readFile(target), "stored bytes");
    // A file id the store does not hold is refused.
    EXPECT_THROW(store_->CopyFileTo(record.files[0].id + 100, target), StoreError);
}
