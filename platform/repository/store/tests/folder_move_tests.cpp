// Folders moved about the repository's tree: a move that would put a folder inside itself is
// refused, so every object stays reachable from Root; `Check` names any object that is not.
#include "store_fixture.h"

#include <rapidcheck/gtest.h>

#include <sqlite3.h>

namespace
{
// The object moved under another folder, as a client commits a changed parent.
ObjectChange moved(const ObjectRecord& object, uint32_t parent)
{
    ObjectChange change;
    change.id = object.id;
    change.name = object.name;
    change.parentId = parent;
    change.progId = object.progId;
    return change;
}

bool allReachable(SqliteStore& store)
{
    for (const std::string& problem : store.Check())
        if (problem.find("cannot be reached") != std::string::npos)
            return false;
    return true;
}
} // namespace

TEST_F(repositoryStore, AFolderIsNotMovedIntoItselfOrBelowItself)
{
    const auto a = store_->Commit(alice_, {newObject("A")}).at(0);
    const auto b = store_->Commit(alice_, {newObject("B", a.id)}).at(0);
    const auto c = store_->Commit(alice_, {newObject("C", b.id)}).at(0);
    const auto other = store_->Commit(alice_, {newObject("Other")}).at(0);
    struct Case {
        const char* name;
        ObjectRecord folder;
        uint32_t into;
        bool refused;
    } cases[] = {
        {"into itself", a, a.id, true},
        {"into its sub-folder", a, b.id, true},
        {"into a folder two levels below", a, c.id, true},
        {"a sub-folder into its own sub-folder", b, c.id, true},
        {"into a folder beside it", c, other.id, false},
        {"back to Root", c, rootId, false},
    };
    for (const Case& c : cases) {
        if (c.refused) {
            try {
                store_->Commit(alice_, {moved(c.folder, c.into)});
                ADD_FAILURE() << c.name << " was not refused";
            } catch (const StoreError& error) {
                EXPECT_EQ(error.failure(), Failure::InvalidArgument) << c.name;
                EXPECT_NE(std::string(error.what()).find("cannot be moved into itself"), std::string::npos)
                    << c.name << ": " << error.what();
            }
            EXPECT_EQ(store_->Find(c.folder.id)->parentId, c.folder.parentId) << c.name << ": left as it was";
        } else {
            EXPECT_EQ(store_->Commit(alice_, {moved(c.folder, c.into)}).at(0).parentId, c.into) << c.name;
        }
        EXPECT_TRUE(allReachable(*store_)) << c.name;
    }
}

// Two connections read the same folder; one moves it, the other, from what it read before,
// renames it: the rename is refused instead of moving the folder back where it was read.
TEST_F(repositoryStore, ACommitFromAnOlderReadingNeverUndoesAnotherMove)
{
    const auto from = store_->Commit(alice_, {newObject("From")}).at(0);
    const auto to = store_->Commit(alice_, {newObject("To")}).at(0);
    const auto folder = store_->Commit(alice_, {newObject("Folder", from.id)}).at(0);
    auto move = moved(folder, to.id);
    move.readParentId = from.id;
    EXPECT_EQ(store_->Commit(alice_, {move}).at(0).parentId, to.id);

    auto rename = moved(folder, from.id); // the parent as it was read
    rename.name = "Renamed";
    rename.readParentId = from.id;
    try {
        store_->Commit(alice_, {rename});
        ADD_FAILURE() << "the rename from an older reading was committed";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.failure(), Failure::NotFound);
        EXPECT_NE(std::string(error.what()).find("moved by another connection"), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(store_->Find(folder.id)->parentId, to.id);
    EXPECT_EQ(store_->Find(folder.id)->name, "Folder");
    // Read again, it is renamed where it now is.
    rename.parentId = rename.readParentId.emplace(to.id);
    EXPECT_EQ(store_->Commit(alice_, {rename}).at(0).name, "Renamed");
}

// Two connections read the same folder; one renames it where it is, the other, from what it
// read before, moves it: the move is refused instead of giving the folder back its old name.
TEST_F(repositoryStore, ACommitFromAnOlderReadingNeverUndoesAnotherRename)
{
    const auto from = store_->Commit(alice_, {newObject("From")}).at(0);
    const auto to = store_->Commit(alice_, {newObject("To")}).at(0);
    const auto folder = store_->Commit(alice_, {newObject("Folder", from.id)}).at(0);
    auto rename = moved(folder, from.id);
    rename.name = "Renamed";
    rename.readParentId = from.id;
    EXPECT_EQ(store_->Commit(alice_, {rename}).at(0).name, "Renamed");

    auto move = moved(folder, to.id); // the name as it was read
    move.readParentId = from.id;
    move.readName = folder.name;
    try {
        store_->Commit(alice_, {move});
        ADD_FAILURE() << "the move from an older reading was committed";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.failure(), Failure::NotFound) << error.what();
    }
    EXPECT_EQ(store_->Find(folder.id)->name, "Renamed") << "another connection's rename was undone";
}

// A move out of a folder the user may not change names that folder, not the one moved into.
TEST_F(repositoryStore, AMoveOutOfADeniedFolderNamesIt)
{
    const auto locked = store_->Commit(alice_, {newObject("Locked")}).at(0);
    const auto open = store_->Commit(alice_, {newObject("Open")}).at(0);
    const auto report = store_->Commit(alice_, {newObject("r", locked.id, reportKind)}).at(0);
    store_->Deny(locked.id, "bob", rightAddObjects);
    const Principal bob{"bob", false};
    try {
        store_->Commit(bob, {moved(report, open.id)});
        ADD_FAILURE() << "bob moved the report out of Locked";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.failure(), Failure::AccessDenied);
        EXPECT_EQ(std::string(error.what()), "You may not change the folder \"Locked\".");
    }
    EXPECT_EQ(store_->Find(report.id)->parentId, locked.id);
}

TEST_F(repositoryStore, AFolderNameThatNoPathCouldNameIsRefused)
{
    const auto folder = store_->Commit(alice_, {newObject("Plain")}).at(0);
    for (const char* name : {"a/b", "/", "two\nlines", "end\n"}) {
        EXPECT_THROW(store_->Commit(alice_, {newObject(name)}), StoreError) << name;
        auto rename = moved(folder, rootId);
        rename.name = name;
        EXPECT_THROW(store_->Commit(alice_, {rename}), StoreError) << name;
    }
    EXPECT_EQ(store_->Find(folder.id)->name, "Plain");
}

// A store whose folders were put in a loop by some other writer: the check names each object
// that Root no longer leads to, and only those.
TEST_F(repositoryStore, CheckNamesEveryObjectRootDoesNotReach)
{
    const auto a = store_->Commit(alice_, {newObject("A")}).at(0);
    const auto b = store_->Commit(alice_, {newObject("B", a.id)}).at(0);
    store_->Put(alice_, {"A", "B"}, "Report", reportKind, staged("bytes"));
    store_->Commit(alice_, {newObject("Kept")});
    store_.reset();
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((folder_ / "repository.sqlite").c_str(), &db), SQLITE_OK);
        const std::string loop =
            "UPDATE objects SET parent_id = " + std::to_string(b.id) + " WHERE id = " + std::to_string(a.id);
        EXPECT_EQ(sqlite3_exec(db, loop.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    store_ = std::make_unique<SqliteStore>(folder_);
    std::vector<std::string> lost;
    for (const std::string& problem : store_->Check())
        if (problem.find("cannot be reached") != std::string::npos)
            lost.push_back(problem);
    ASSERT_EQ(lost.size(), 3u) << "A, B and the report under B";
    for (const char* name : {"\"A\"", "\"B\"", "\"Report\""})
        EXPECT_TRUE(std::any_of(lost.begin(), lost.end(), [name](const std::string& p) {
            return p.find(name) != std::string::npos;
        })) << name;
}

// For every sequence of moves among a few folders, every object stays reachable from Root,
// and a refused move changes nothing. The runs share one store: each starts from the tree
// the moves before it left.
TEST_F(repositoryStore, EveryObjectStaysReachableWhateverIsMoved)
{
    constexpr int folders = 5;
    std::vector<uint32_t> ids{rootId};
    for (int i = 0; i < folders; ++i)
        ids.push_back(store_->Commit(alice_, {newObject("F" + std::to_string(i), ids[i / 2])}).at(0).id);
    store_->Commit(alice_, {newObject("Report", ids.back(), reportKind)});
    const bool held = rc::check("every object stays reachable", [&] {
        const auto moves = *rc::gen::container<std::vector<std::pair<int, int>>>(
            4, rc::gen::pair(rc::gen::inRange(1, folders + 1), rc::gen::inRange(0, folders + 1)));
        for (const auto& [which, into] : moves) {
            const ObjectRecord before = *store_->Find(ids[which]);
            try {
                store_->Commit(alice_, {moved(before, ids[into])});
            } catch (const StoreError&) {
                RC_ASSERT(store_->Find(ids[which])->parentId == before.parentId);
            }
            // Each object's chain of parents ends at Root.
            const std::vector<ObjectRecord> objects = all();
            std::map<uint32_t, uint32_t> parentOf;
            for (const ObjectRecord& object : objects)
                parentOf[object.id] = object.parentId;
            for (const ObjectRecord& object : objects) {
                uint32_t at = object.id;
                for (size_t steps = 0; at != rootId && steps <= objects.size(); ++steps)
                    at = parentOf.count(at) ? parentOf[at] : rootId;
                RC_ASSERT(at == rootId);
            }
        }
    });
    EXPECT_TRUE(allReachable(*store_));
    EXPECT_TRUE(held);
}
