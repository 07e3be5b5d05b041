// The library's pointer arrays: growth steps, removal, archive exchange and dependants
// that leave the list while they are told.
#include "cs_fixture.h"

#include "cs/cs_archive.h"
#include "cs/cs_error.h"
#include "cs/cs_object.h"

#include <memory>
#include <thread>
#include <vector>

namespace
{
// Counts its deletions, so that a test sees who deleted what.
class Counted : public CSObject
{
  public:
    // A null counter is allowed, so instances made on the stack can be used without counting their
    // deletion.
    explicit Counted(int* deletions = nullptr) : deletions_(deletions) {}
    ~Counted() override
    {
        // Only heap objects built with a counter report here, which lets the tests check that
        // exactly the expected objects were deleted.
        if (deletions_)
            ++*deletions_;
    }

  private:
    int* deletions_;
};

// Takes itself (and, when asked, another) out of the list on its notification.
class Leaving : public CSObject
{
  public:
    Leaving(CSObjectWithDependencies& owner, std::vector<Leaving*>& told) : owner_(owner), told_(told) {}
    // The dependant logs itself before removing anything, so the log shows each notification even
    // when that dependant then leaves or removes another.
    void ReceiveNotification(CSObject* sender, uint16_t event, intptr_t) override
    {
        EXPECT_EQ(sender, &owner_);
        EXPECT_EQ(event, 7);
        told_.push_back(this);
        if (leaves)
            owner_.RemoveDependant(this);
        // Removing another dependant tests whether the owner's walk over its list survives an
        // element that moves under it.
        if (alsoRemove)
            owner_.RemoveDependant(alsoRemove);
    }
    bool leaves = false;
    CSObject* alsoRemove = nullptr;

  private:
    CSObjectWithDependencies& owner_;
    std::vector<Leaving*>& told_;
};

class csArrays : public CsTest
{
};
} // namespace

// Each case appends one null to an array of c.size elements: the capacity grows by 1 from empty,
// then by 4, 12 and 1024, so the automatic step rises with the size but is bounded.
TEST_F(csArrays, GrowingByOneElementTakesTheAutomaticStep)
{
    const struct {
        int32_t size;
        int32_t capacity;
    } cases[] = {{0, 1}, {20, 24}, {100, 112}, {20000, 21024}};
    for (const auto& c : cases) {
        CSObArray array;
        ASSERT_TRUE(array.SetSize(c.size));
        ASSERT_TRUE(array.Append(nullptr));
        EXPECT_EQ(array.Capacity(), c.capacity) << "from " << c.size;
        EXPECT_EQ(array.GetSize(), c.size + 1);
    }
    CSObArray stepped;
    // The second argument sets the growth step: going from 10 to 11 elements then reserves 10 + 50
    // = 60 slots.
    ASSERT_TRUE(stepped.SetSize(10, 50));
    ASSERT_TRUE(stepped.SetSize(11));
    EXPECT_EQ(stepped.Capacity(), 60) << "a given step is kept";
    // Shrinking to zero gives back the whole buffer, not just the elements.
    ASSERT_TRUE(stepped.SetSize(0));
    EXPECT_EQ(stepped.Capacity(), 0);
}

TEST_F(csArrays, ShrinkingAndGrowingAgainLeavesNoStalePointers)
{
    Counted a, b;
    CSObArray array;
    array.Append(&a);
    array.Append(&b);
    ASSERT_TRUE(array.SetSize(1));
    ASSERT_TRUE(array.SetSize(2));
    EXPECT_EQ(array.GetAt(0), &a);
    // The slot dropped by the shrink must come back as null rather than as the old pointer to b.
    EXPECT_EQ(array.GetAt(1), nullptr);
}

TEST_F(csArrays, FindingAndRemovingPointers)
{
    CSObArray empty;
    EXPECT_EQ(empty.FindPointer(nullptr), -1);

    int deletions = 0;
    // Heap-allocated because RemovePointer with true deletes it; the counter proves it is deleted
    // once.
    auto* twice = new Counted(&deletions);
    Counted other;
    CSObjectArray array;
    array.Append(&other);
    array.Append(twice);
    array.Append(twice);
    // Only the first match is removed and deleted, and its index 1 is returned. The second slot
    // still holds the same address and is only compared.
    EXPECT_EQ(array.RemovePointer(twice, true), 1);
    EXPECT_EQ(deletions, 1);
    ASSERT_EQ(array.GetSize(), 2);
    EXPECT_EQ(array.GetAt(1), twice) << "only the first occurrence goes";
    // Nulling that slot keeps the later removals and DeleteAll from deleting the object a second
    // time.
    array.SetAt(1, nullptr);
    EXPECT_EQ(array.RemovePointer(twice, true), -1);
    array.RemoveAndDelete(1);
    EXPECT_EQ(array.GetSize(), 2) << "a null element stays";
    // RemoveAt only drops the pointer: other lives on the stack and must not be deleted.
    array.RemoveAt(0);
    EXPECT_EQ(array.GetSize(), 1);

    int owned = 0;
    array.SetAt(0, new Counted(&owned));
    array.Append(new Counted(&owned));
    // DeleteAll deletes every element and also empties the array, so both counts are checked.
    array.DeleteAll();
    EXPECT_EQ(owned, 2);
    EXPECT_EQ(array.GetSize(), 0);
}

// Dependants are told from the most recently added to the first, which is why one that leaves
// mid-walk doesn't make the walk skip the next.
TEST_F(csArrays, DependantsLeavingWhileToldAreToldOnceAndNoneIsSkipped)
{
    CSObjectWithDependencies owner;
    std::vector<Leaving*> told;
    Leaving first(owner, told), middle(owner, told), last(owner, told);
    owner.AddDependant(&first);
    owner.AddDependant(&middle);
    owner.AddDependant(&last);
    last.leaves = true;
    middle.leaves = true;
    // Trace: last is told and leaves, middle is told and leaves, first is told and stays, leaving
    // one dependant.
    owner.NotifyDependants(7, 0);
    EXPECT_EQ(told, (std::vector<Leaving*>{&last, &middle, &first}));
    EXPECT_EQ(owner.dependants.GetSize(), 1);

    // A dependant that removes one already told: nobody twice, nobody read past the end.
    told.clear();
    // Re-adding gives the order first, middle, last, so last is told first and middle then removes
    // last, which has already been told.
    owner.AddDependant(&middle);
    owner.AddDependant(&last);
    last.leaves = false;
    middle.leaves = false;
    middle.alsoRemove = &last;
    owner.NotifyDependants(7, 0);
    EXPECT_EQ(told, (std::vector<Leaving*>{&last, &middle, &first}));
}

TEST_F(csArrays, AnArrayGoesThroughAnArchiveAndADamagedCountIsRefusedBeforeAllocating)
{
    const std::u16string path = (folder_ / "array.bin").u16string();
    {
        CFile file;
        ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
        CArchive archive(&file, CArchive::store);
        CSObjectList inner;
        CSObArray array;
        // The null element is stored too, and must come back as null in the same position.
        array.Append(&inner);
        array.Append(nullptr);
        EXPECT_EQ(array.SerializeToArchive(archive), cs::Success);
    }
    {
        CFile file;
        ASSERT_TRUE(file.Open(path, CFile::modeRead));
        CArchive archive(&file, CArchive::load);
        // The stored object comes back as a new heap object, which is why this array is emptied
        // with DeleteAll at the end of the block.
        CSObjectArray array;
        EXPECT_EQ(array.SerializeToArchive(archive), cs::Success);
        ASSERT_EQ(array.GetSize(), 2);
        ASSERT_NE(array.GetAt(0), nullptr);
        EXPECT_STREQ(array.GetAt(0)->GetRuntimeClass()->className, "CSObjectList");
        EXPECT_EQ(array.GetAt(1), nullptr);
        array.DeleteAll();
    }
    // A count of 0x7FFFFFF0 elements in a file of a few bytes.
    {
        CFile file;
        ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
        CArchive archive(&file, CArchive::store);
        // The count claims far more elements than the file holds; the load must stop with end of
        // file before reserving room for them.
        archive.WriteDWord(0x7FFFFFF0);
        archive.WriteDWord(0);
    }
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeRead));
    CArchive archive(&file, CArchive::load);
    CSObArray array;
    EXPECT_EQ(array.SerializeToArchive(archive), cs::ArchiveCauseBase + CArchiveException::endOfFile);
    // A capacity of zero shows nothing was allocated for the damaged count.
    EXPECT_EQ(array.Capacity(), 0);
    // The failure is also left as the calling thread's error, with the same code the call
    // returned.
    EXPECT_EQ(cs::GetThreadError().Code(), cs::ArchiveCauseBase + CArchiveException::endOfFile);
}

TEST_F(csArrays, SerializeRaisesAFailedExchangeAsTheThreadsError)
{
    const std::u16string path = (folder_ / "empty.bin").u16string();
    CFile file;
    // A newly created file has no bytes, so the first read of the load hits end of file at once.
    ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeReadWrite));
    CArchive archive(&file, CArchive::load);
    CSObArray array;
    try {
        // Unlike SerializeToArchive, Serialize raises the failure as an exception instead of
        // returning it.
        array.Serialize(archive);
        FAIL() << "nothing raised";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.cause, CArchiveException::endOfFile);
    }
}

namespace
{
class Library : public CSLoadedLibrary
{
  public:
    Library(std::vector<int>& events, int id) : events_(events), id_(id) {}
    // Unload logs the id and the destructor logs its negation, so the event log shows both the
    // order and the pairing.
    void Unload() override { events_.push_back(id_); }
    ~Library() override { events_.push_back(-id_); }

  private:
    std::vector<int>& events_;
    int id_;
};
} // namespace

TEST_F(csArrays, ExitUnloadsAndDeletesTheLoadedLibrariesLastFirst)
{
    std::vector<int> events;
    // On a thread of its own: the exit also gives back the calling thread's state.
    std::thread([&] {
        TestApplication other;
        other.libraries.Append(new Library(events, 1));
        other.libraries.Append(new Library(events, 2));
        other.ExitInstance();
        EXPECT_EQ(other.libraries.GetSize(), 0);
        EXPECT_EQ(other.tlsIndex, -1);
    }).join();
    // Library 2, appended last, is unloaded and deleted before library 1 is touched.
    EXPECT_EQ(events, (std::vector<int>{2, -2, 1, -1}));
}
