// The two collections: index rules of every member, identity and id searches, the
// enumerator's snapshot, late binding, aggregation and error information of VLCollection.
#include "linkeditor/vl_collection.h"
#include "test_items.h"

#include "com/tests/empty_answers.h"
#include "com/tests/meddling_item.h"

#include "com/dispatch.h"
#include "com/error_info.h"
#include "com/object_enumerator.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
using namespace linkeditor;
using linkeditortest::Make;
using linkeditortest::TestField;
using linkeditortest::TestTable;

// Make fills the raw TestField pointer while the returned IUnknown holds the reference, so the ids
// can be set on the very object the collection will later read. std::nullopt leaves an id null,
// which the id searches use for their null-id item.
CComPtr<IUnknown> Field(std::optional<std::u16string> fieldId, std::optional<std::u16string> objectId)
{
    TestField* field = nullptr;
    CComPtr<IUnknown> unknown = Make(&field);
    field->fieldId = std::move(fieldId);
    field->objectId = std::move(objectId);
    return unknown;
}

// Creates the creatable class with no outer object. A failed create is reported by EXPECT_EQ, but
// the test goes on with a null pointer.
CComPtr<IVLCollection> NewVLCollection()
{
    CComPtr<IVLCollection> made;
    EXPECT_EQ(com::Create<CVLCollection>(nullptr, IVLCollection::iid, made.out()), S_OK);
    return made;
}

// The field collection is made through MakeFieldCollection rather than com::Create, and that path
// also makes it non-aggregatable.
CComPtr<IVLCollection> NewFieldCollection()
{
    CComPtr<IVLCollection> made;
    EXPECT_EQ(MakeFieldCollection(&made), S_OK);
    return made;
}

// Reads Count and then each place in order. The raw pointers outlive their CComPtr and stay valid
// only while the collection still holds the items, which is enough to compare them by identity.
// Return codes are not checked, so a failing get_Item adds a null.
std::vector<IUnknown*> Items(IVLCollection* collection)
{
    LONG count = 0;
    collection->get_Count(&count);
    std::vector<IUnknown*> items;
    for (LONG i = 0; i < count; ++i) {
        CComPtr<IUnknown> item;
        collection->get_Item(i, &item);
        items.push_back(item.get());
    }
    return items;
}

// Every case starts both kinds from [a, b] and checks the result and the full order left behind; a
// refused call must leave [a, b] untouched. Insert takes places 0 to Count (here 0 to 2), while
// Remove and put_Item take 0 to Count - 1. put_Item refuses with DISP_E_BADINDEX where the others
// use E_INVALIDARG.
TEST(VLCollection, IndexRulesOfEveryMember)
{
    const auto a = Field(u"a", u"a"), b = Field(u"b", u"b"), x = Field(u"x", u"x");
    const struct {
        const char* what;
        HRESULT (*call)(IVLCollection*, IUnknown* x);
        HRESULT result;
        std::vector<IUnknown*> (*expected)(IUnknown* a, IUnknown* b, IUnknown* x);
    } cases[] = {
        {"insert at Count appends", [](IVLCollection* c, IUnknown* x) { return c->Insert(2, x); }, S_OK,
         [](IUnknown* a, IUnknown* b, IUnknown* x) {
             return std::vector{a, b, x};
         }},
        {"insert at 0 goes first", [](IVLCollection* c, IUnknown* x) { return c->Insert(0, x); }, S_OK,
         [](IUnknown* a, IUnknown* b, IUnknown* x) {
             return std::vector{x, a, b};
         }},
        {"insert past Count", [](IVLCollection* c, IUnknown* x) { return c->Insert(3, x); }, E_INVALIDARG,
         [](IUnknown* a, IUnknown* b, IUnknown*) {
             return std::vector{a, b};
         }},
        {"insert below 0", [](IVLCollection* c, IUnknown* x) { return c->Insert(-1, x); }, E_INVALIDARG,
         [](IUnknown* a, IUnknown* b, IUnknown*) {
             return std::vector{a, b};
         }},
        {"remove the first moves the rest down", [](IVLCollection* c, IUnknown*) { return c->Remove(0); },
         S_OK, [](IUnknown*, IUnknown* b, IUnknown*) { return std::vector{b}; }},
        {"remove -1", [](IVLCollection* c, IUnknown*) { return c->Remove(-1); }, E_INVALIDARG,
         [](IUnknown* a, IUnknown* b, IUnknown*) {
             return std::vector{a, b};
         }},
        {"remove at Count", [](IVLCollection* c, IUnknown*) { return c->Remove(2); }, E_INVALIDARG,
         [](IUnknown* a, IUnknown* b, IUnknown*) {
             return std::vector{a, b};
         }},
        {"replace an item", [](IVLCollection* c, IUnknown* x) { return c->put_Item(1, x); }, S_OK,
         [](IUnknown* a, IUnknown*, IUnknown* x) {
             return std::vector{a, x};
         }},
        {"replace past the end", [](IVLCollection* c, IUnknown* x) { return c->put_Item(2, x); },
         DISP_E_BADINDEX,
         [](IUnknown* a, IUnknown* b, IUnknown*) {
             return std::vector{a, b};
         }},
        {"remove all", [](IVLCollection* c, IUnknown*) { return c->RemoveAll(); }, S_OK,
         [](IUnknown*, IUnknown*, IUnknown*) { return std::vector<IUnknown*>{}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh collection is made for each case and kind, so no case sees what an earlier one
        // left.
        for (CComPtr<IVLCollection> collection : {NewVLCollection(), NewFieldCollection()}) {
            collection->Add(a);
            collection->Add(b);
            EXPECT_EQ(c.call(collection, x), c.result);
            EXPECT_EQ(Items(collection), c.expected(a, b, x));
        }
    }
}

TEST(VLCollection, ItemOutsideTheRangeIsABadIndexWithANullResult)
{
    const auto collection = NewVLCollection();
    collection->Add(Field(u"a", u"a"));
    // With one item, -1 and 1 lie just outside the only valid place, 0.
    for (const LONG index : {-1, 1}) {
        // The sentinel is never dereferenced; it proves that a refused index writes null rather
        // than leaving the old value.
        IUnknown* item = reinterpret_cast<IUnknown*>(0x1);
        EXPECT_EQ(collection->get_Item(index, &item), DISP_E_BADINDEX) << index;
        EXPECT_EQ(item, nullptr);
    }
    // Each out pointer checked here must be refused with E_POINTER when it is null.
    EXPECT_EQ(collection->get_Item(0, nullptr), E_POINTER);
    EXPECT_EQ(collection->get_Count(nullptr), E_POINTER);
    EXPECT_EQ(collection->get__NewEnum(nullptr), E_POINTER);
    EXPECT_EQ(collection->FindIndexOf(nullptr, nullptr), E_POINTER);
    EXPECT_EQ(collection->FindIndexOfById(nullptr, nullptr), E_POINTER);
}

TEST(VLCollection, FindIndexOfComparesIdentityThroughAnyInterface)
{
    // The list becomes [first, second, second], so a hit must be the first place of the object, 1.
    // The search compares object identity, so the same object reached through IVLObjectWithID
    // matches, while another object with equal ids does not.
    const auto collection = NewVLCollection();
    TestField* field = nullptr;
    const auto first = Field(u"a", u"a");
    const auto second = Make(&field);
    collection->Add(first);
    collection->Add(second);
    collection->Add(second);
    IVLObjectWithID* otherInterface = field;
    const auto stranger = Field(u"a", u"a");
    const struct {
        const char* what;
        IUnknown* searched;
        LONG index;
    } cases[] = {
        {"the first of two", second, 1},
        {"through another interface", otherInterface, 1},
        {"an equal but other object", stranger, -1},
        {"nothing", nullptr, -1},
    };
    for (const auto& c : cases) {
        // 77 is not a possible answer, so a miss has to overwrite it with -1.
        LONG index = 77;
        EXPECT_EQ(collection->FindIndexOf(c.searched, &index), S_OK) << c.what;
        EXPECT_EQ(index, c.index) << c.what;
    }
}

TEST(VLCollection, FindIndexOfByIdReadsEachClassesIdentifier)
{
    auto withoutObjectId = Field(u"plain", u"plain");
    CComPtr<IVLField> plain;
    withoutObjectId->QueryInterface(IVLField::iid, plain.out());
    // Clearing withObjectId makes the VLCollection's id search pass over this item, while the
    // field collection still finds it by its FieldId.
    static_cast<TestField*>(plain.get())->withObjectId = false;
    TestTable* table = nullptr;
    const auto tableItem = Make(&table);
    table->tableId = u"Orders";

    // Items: 0 "id1" (object id "other"), 1 null ids, 2 "id1" again, 3 no object id, 4 a table.
    const std::vector<CComPtr<IUnknown>> items = {Field(u"id1", u"other"), Field(std::nullopt, std::nullopt),
                                                  Field(u"x", u"id1"), withoutObjectId, tableItem};
    // Field ids compare ignoring case and object ids exactly. "id1" as an object id is first at 2,
    // because item 0 holds it only as its field id. The null-id item 1 is expected for both the
    // empty and the null argument.
    const struct {
        const char* what;
        bool fieldCollection;
        const char16_t* id; // null: a null BSTR
        LONG index;
    } cases[] = {
        {"field ids ignore case", true, u"ID1", 0},
        {"object ids are exact", false, u"ID1", -1},
        {"object id, first of several", false, u"id1", 2},
        {"a null object id equals an empty argument", false, u"", 1},
        {"a null argument equals a null object id", false, nullptr, 1},
        {"an item without an object id is skipped", false, u"plain", -1},
        {"the same item found by its field id", true, u"PLAIN", 3},
        {"a table by its table id", true, u"orders", 4},
        {"no match", true, u"none", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto collection = c.fieldCollection ? NewFieldCollection() : NewVLCollection();
        for (const auto& item : items)
            collection->Add(item);
        // The BSTR stays empty when the case gives no text, so the search gets a null BSTR.
        CComBSTR id;
        if (c.id)
            id = CComBSTR(c.id);
        LONG index = 77;
        EXPECT_EQ(collection->FindIndexOfById(id, &index), S_OK);
        EXPECT_EQ(index, c.index) << "a miss writes -1 too, never leaves the old value";
    }
}

TEST(VLCollection, FindIndexOfByIdPassesAnItemThatAnswersWithNoPointer)
{
    const struct {
        const char* what;
        bool fieldCollection;
        const char16_t* id;
    } cases[] = {
        {"object ids", false, u"id1"},
        {"field ids", true, u"ID1"},
    };
    // The empty-answer item sits at place 0, so the answer 1 shows the search went past it instead
    // of stopping or failing there.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto collection = c.fieldCollection ? NewFieldCollection() : NewVLCollection();
        CComPtr<IUnknown> hollow;
        // A host's item that answers success with no pointer when asked for any interface of an
        // item with an identifier: it carries no identifier, and the search goes on past it.
        hollow.Attach(new comtest::EmptyAnswers(1));
        collection->Add(hollow);
        collection->Add(Field(u"id1", u"id1"));
        LONG index = 77;
        EXPECT_EQ(collection->FindIndexOfById(CComBSTR(c.id), &index), S_OK);
        EXPECT_EQ(index, 1);
    }
}

// The ids are the host's and can change behind the collection's back, and every change of the
// items moves places: a search answers from the items as they are now, whatever it read
// before.
TEST(VLCollection, FindIndexOfByIdFollowsChangedItemsAndIds)
{
    const auto collection = NewVLCollection();
    TestField* b = nullptr;
    const auto itemB = Make(&b);
    // b's raw pointer lets the steps change this item's object id while the collection holds it.
    b->objectId = u"b";
    collection->Add(Field(u"a", u"a"));
    collection->Add(itemB);
    collection->Add(Field(u"c", u"c"));
    // Steps run in order on one collection, and each change stays for the next step. In the
    // replace step, [c, z, c] becomes [q, z, c], so "c" is now found at 2. After b's id becomes
    // "q", the list reads [q, q, c, q] and "z" is gone.
    const struct {
        const char* what;
        std::function<void()> change;
        std::vector<std::pair<const char16_t*, LONG>> finds;
    } steps[] = {
        {"as added", [] {}, {{u"a", 0}, {u"b", 1}, {u"c", 2}}},
        {"an item's id changed", [&] { b->objectId = u"z"; }, {{u"b", -1}, {u"z", 1}}},
        {"the first removed", [&] { collection->Remove(0); }, {{u"a", -1}, {u"z", 0}, {u"c", 1}}},
        {"an equal id inserted first",
         [&] { collection->Insert(0, Field(u"c", u"c")); },
         {{u"c", 0}, {u"z", 1}}},
        {"an item replaced", [&] { collection->put_Item(0, Field(u"q", u"q")); }, {{u"q", 0}, {u"c", 2}}},
        {"an equal id added last", [&] { collection->Add(Field(u"q", u"q")); }, {{u"q", 0}}},
        {"an id taken by another item", [&] { b->objectId = u"q"; }, {{u"q", 0}, {u"z", -1}}},
        {"all removed", [&] { collection->RemoveAll(); }, {{u"q", -1}, {u"c", -1}}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        for (size_t n = 0; n < step.finds.size(); ++n) {
            LONG index = 77;
            EXPECT_EQ(collection->FindIndexOfById(CComBSTR(step.finds[n].first), &index), S_OK);
            EXPECT_EQ(index, step.finds[n].second) << "search " << n;
        }
    }
}

// The enumerator is handed only a list whose copy runs no code of a client: a collection's
// live list of counted pointers would be walked while each object's AddRef may change it.
template <class List> constexpr bool Enumerable = requires(const List& list, IUnknown** made)
{
    // This compiles only when MakeObjectEnumerator accepts that list type.
    com::MakeObjectEnumerator(list, VT_UNKNOWN, made);
};
// The first type is accepted. A vector of CComPtr, whose copy runs each item's AddRef, and a
// vector of raw pointers, which holds no references, are both refused at compile time.
static_assert(Enumerable<std::vector<com::SharedRef<IUnknown>>>);
static_assert(!Enumerable<std::vector<CComPtr<IUnknown>>>);
static_assert(!Enumerable<std::vector<IUnknown*>>);

// An index read while an item's code replaced an earlier item with one of the searched id
// would answer the later place of that id.
TEST(VLCollection, IndexReadWhileTheListChangedIsNotKept)
{
    // The list is [x, meddler, c]. When the meddler is asked for an interface it puts another "c"
    // item at place 0, so both searches must answer 0, not 2, where "c" stood when the ids were
    // read.
    const auto collection = NewVLCollection();
    collection->Add(Field(u"x", u"x"));
    auto* meddler = new probe::MeddlingItem;
    collection->Add(meddler);
    meddler->Release();
    collection->Add(Field(u"c", u"c"));
    IVLCollection* list = collection;
    // The raw pointer is captured so that the item holds no reference to the collection.
    meddler->Arm(probe::Meddle::OnQueryInterface, [list] { list->put_Item(0, Field(u"c", u"c")); });
    for (int search = 0; search < 2; ++search) {
        LONG index = 77;
        EXPECT_EQ(collection->FindIndexOfById(CComBSTR(u"c"), &index), S_OK);
        EXPECT_EQ(index, 0) << "search " << search;
    }
}

// Every member that runs an item's code, with an item that, from that code, grows the list,
// takes itself or every item out, or drops the collection's last reference. The collection
// holds the item's only reference, so a walk over a changed list or an item let go during
// its own call shows as a fault; afterwards every reference the collection took is given back.
TEST(VLCollection, ItemsChangingTheListFromTheirOwnCodeBreakNothing)
{
    using probe::Meddle;
    // This is what each member call gets: the list, the meddler it holds, and the plain item at
    // places 0 and 2.
    struct Scene {
        IVLCollection* list;
        probe::MeddlingItem* meddler; // at place 1 of [plain, meddler, plain]
        IUnknown* plain;
    };
    const auto search = [](const Scene& s, const char16_t* id) {
        LONG index = 0;
        s.list->FindIndexOfById(CComBSTR(id), &index);
    };
    const auto nothing = [](const Scene&) {};
    // when is the hook in which the meddler acts, and before runs while it is still unarmed. "Add
    // to an indexed list" builds the id index first, so Add reads the new item's id through
    // IndexItem. "item by item" also builds it first, so the search for the unindexed "z" falls
    // back to ScanForId. "reading the ids" starts unindexed, so the meddler acts during
    // BuildIndex.
    const struct Member {
        const char* name;
        Meddle when;
        std::function<void(const Scene&)> before, call;
    } members[] = {
        {"_NewEnum", Meddle::OnAddRef, nothing,
         [](const Scene& s) {
             CComPtr<IUnknown> items;
             EXPECT_EQ(s.list->get__NewEnum(&items), S_OK);
         }},
        {"Item", Meddle::OnAddRef, nothing,
         [](const Scene& s) {
             CComPtr<IUnknown> item;
             EXPECT_EQ(s.list->get_Item(1, &item), S_OK);
         }},
        {"Item set to it", Meddle::OnAddRef, nothing, [](const Scene& s) { s.list->put_Item(0, s.meddler); }},
        {"Item set over it", Meddle::OnRelease, nothing,
         [](const Scene& s) { s.list->put_Item(1, s.plain); }},
        {"Add", Meddle::OnAddRef, nothing, [](const Scene& s) { EXPECT_EQ(s.list->Add(s.meddler), S_OK); }},
        {"Add to an indexed list", Meddle::OnQueryInterface, [&](const Scene& s) { search(s, u"a"); },
         [](const Scene& s) { EXPECT_EQ(s.list->Add(s.meddler), S_OK); }},
        {"Insert", Meddle::OnAddRef, nothing,
         [](const Scene& s) { EXPECT_EQ(s.list->Insert(0, s.meddler), S_OK); }},
        {"Remove", Meddle::OnRelease, nothing, [](const Scene& s) { EXPECT_EQ(s.list->Remove(1), S_OK); }},
        {"RemoveAll", Meddle::OnRelease, nothing,
         [](const Scene& s) { EXPECT_EQ(s.list->RemoveAll(), S_OK); }},
        {"FindIndexOf", Meddle::OnQueryInterface, nothing,
         [](const Scene& s) {
             LONG index = 0;
             s.list->FindIndexOf(Field(u"z", u"z"), &index);
         }},
        {"FindIndexOfById reading the ids", Meddle::OnQueryInterface, nothing,
         [&](const Scene& s) { search(s, u"z"); }},
        {"FindIndexOfById item by item", Meddle::OnQueryInterface, [&](const Scene& s) { search(s, u"a"); },
         [&](const Scene& s) { search(s, u"z"); }},
    };
    // Adding 16 items grows the list while it may be walked. "removes itself" loops with
    // FindIndexOf because the meddler can be in the list more than once, for example after Add or
    // Insert of it.
    const struct Action {
        const char* name;
        std::function<void(IVLCollection*, probe::MeddlingItem*, CComPtr<IVLCollection>&)> run;
    } actions[] = {
        {"adds 16 items",
         [](IVLCollection* list, probe::MeddlingItem*, CComPtr<IVLCollection>&) {
             for (int i = 0; i < 16; ++i)
                 list->Add(Field(u"n", u"n"));
         }},
        {"removes itself",
         [](IVLCollection* list, probe::MeddlingItem* meddler, CComPtr<IVLCollection>&) {
             for (LONG at = 0; list->FindIndexOf(meddler, &at) == S_OK && at >= 0;)
                 list->Remove(at);
         }},
        {"removes every item",
         [](IVLCollection* list, probe::MeddlingItem*, CComPtr<IVLCollection>&) { list->RemoveAll(); }},
        {"drops the collection",
         [](IVLCollection*, probe::MeddlingItem*, CComPtr<IVLCollection>& owner) { owner.Release(); }},
    };
    const struct Kind {
        const char* name;
        CComPtr<IVLCollection> (*make)();
    } kinds[] = {{"VLCollection", NewVLCollection}, {"field collection", NewFieldCollection}};
    // Two kinds, 12 members and 4 actions give 96 scenarios, each on a new collection.
    for (const Kind& kind : kinds)
        for (const Member& member : members)
            for (const Action& action : actions) {
                SCOPED_TRACE(std::string(kind.name) + ", " + member.name + ", the item " + action.name);
                const CComPtr<IUnknown> plain = Field(u"a", u"a");
                CComPtr<IVLCollection> held = kind.make();
                IVLCollection* list = held;
                auto* meddler = new probe::MeddlingItem;
                list->Add(plain);
                list->Add(meddler);
                list->Add(plain);
                meddler->Release(); // the collection's reference is its only one
                // The trace is copied out of the meddler so its flags can still be read after the
                // meddler is freed.
                const auto trace = meddler->trace;
                const Scene scene{list, meddler, plain};
                member.before(scene);
                // The item holds the collection's last reference when it is the one to drop it.
                auto owner = std::make_shared<CComPtr<IVLCollection>>();
                if (action.name == std::string("drops the collection"))
                    std::swap(*owner, held);
                meddler->Arm(member.when,
                             [&action, list, meddler, owner] { action.run(list, meddler, *owner); });
                member.call(scene);
                // acted shows the action really ran inside the member, so each scenario tests what
                // it names. freed, checked after both references are let go, shows that the
                // meddler was destroyed.
                EXPECT_TRUE(trace->acted);
                held.Release();
                owner->Release();
                EXPECT_TRUE(trace->freed);
            }
}

// An item that sets the thread's error from inside its QueryInterface, AddRef or Release,
// while a member that succeeds runs: the member leaves no error behind. Fault: the item's
// error was left set, and the caller took it for the member's.
TEST(VLCollection, AnErrorAnItemSetsIsNotLeftBySucceedingMembers)
{
    using probe::Meddle;
    // Each member runs on [plain, meddler] and must return S_OK while the meddler sets the
    // thread's error in the hook named by when.
    const struct {
        const char* name;
        Meddle when;
        std::function<HRESULT(IVLCollection*, probe::MeddlingItem*)> call;
    } members[] = {
        {"Item", Meddle::OnAddRef,
         [](IVLCollection* list, probe::MeddlingItem*) {
             CComPtr<IUnknown> item;
             return list->get_Item(1, &item);
         }},
        {"Item set over it", Meddle::OnRelease,
         [](IVLCollection* list, probe::MeddlingItem*) { return list->put_Item(1, nullptr); }},
        {"Add", Meddle::OnAddRef, [](IVLCollection* list, probe::MeddlingItem* m) { return list->Add(m); }},
        {"Remove", Meddle::OnRelease,
         [](IVLCollection* list, probe::MeddlingItem*) { return list->Remove(1); }},
        {"_NewEnum", Meddle::OnAddRef,
         [](IVLCollection* list, probe::MeddlingItem*) {
             CComPtr<IUnknown> items;
             return list->get__NewEnum(&items);
         }},
        {"FindIndexOf", Meddle::OnQueryInterface,
         [](IVLCollection* list, probe::MeddlingItem* m) {
             LONG index = 0;
             return list->FindIndexOf(m, &index);
         }},
    };
    for (const auto& member : members) {
        SCOPED_TRACE(member.name);
        CComPtr<IVLCollection> list = NewVLCollection();
        auto* meddler = new probe::MeddlingItem;
        list->Add(Field(u"a", u"a"));
        list->Add(meddler);
        meddler->Arm(member.when, [] {
            com::FailWithDescription(E_FAIL, IUnknown::iid, u"item", u"the item's own failure");
        });
        // The error is cleared first, so S_FALSE from GetErrorInfo afterwards means nothing set
        // during the call was left behind.
        SetErrorInfo(0, nullptr);
        EXPECT_EQ(member.call(list, meddler), S_OK);
        CComPtr<IErrorInfo> left;
        EXPECT_EQ(GetErrorInfo(0, &left), S_FALSE);
        list.Release();
        // The test's own reference to the meddler is kept through the call and given back only
        // after the collection is gone.
        meddler->Release();
    }
}

TEST(VLCollection, EnumeratorTakenBeforeAddDoesNotSeeTheAddedItem)
{
    const auto collection = NewVLCollection();
    const auto a = Field(u"a", u"a"), b = Field(u"b", u"b");
    collection->Add(a);
    CComPtr<IUnknown> unknown;
    // The enumerator is taken while the collection holds only a. After b is added, asking for 3
    // gives S_FALSE and exactly one item, which must be a.
    ASSERT_EQ(collection->get__NewEnum(&unknown), S_OK);
    CComPtr<IEnumVARIANT> items;
    ASSERT_EQ(unknown->QueryInterface(IEnumVARIANT::iid, items.out()), S_OK);
    collection->Add(b);
    VARIANT v[3];
    for (VARIANT& each : v)
        VariantInit(&each);
    ULONG fetched = 0;
    EXPECT_EQ(items->Next(3, v, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(v[0].vt, VT_UNKNOWN);
    EXPECT_TRUE(com::SameObject(v[0].punkVal, a));
    // This releases the reference that the enumerator handed out in the fetched variant.
    VariantClear(&v[0]);
}

TEST(VLCollection, LateBoundCallsReachTheCollection)
{
    // Add is called by DISPID as a method with one VT_UNKNOWN argument, then Count is read as a
    // property, which must arrive as VT_I4 1.
    const auto collection = NewVLCollection();
    CComPtr<IDispatch> dispatch;
    ASSERT_EQ(collection->QueryInterface(IDispatch::iid, dispatch.out()), S_OK);
    const auto a = Field(u"a", u"a");
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_UNKNOWN;
    // punkVal borrows a's pointer without an AddRef, so the argument is never cleared.
    argument.punkVal = a;
    // The fields are the arguments, the named-argument ids, the argument count and the
    // named-argument count.
    DISPPARAMS params{&argument, nullptr, 1, 0};
    EXPECT_EQ(
        dispatch->Invoke(DISPID_VLC_ADD, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
        S_OK);
    CComVariant count;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    EXPECT_EQ(dispatch->Invoke(DISPID_VLC_COUNT, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &count, nullptr,
                               nullptr),
              S_OK);
    EXPECT_EQ(count.vt, VT_I4);
    EXPECT_EQ(count.lVal, 1);
}

TEST(VLCollection, CreatableClassAggregatesAndOffersErrorInfoForItsInterfaceOnly)
{
    // Only the creatable class offers ISupportErrorInfo, and it claims error info only for
    // IVLCollection; the field collection refuses the interface altogether.
    const auto collection = NewVLCollection();
    CComPtr<ISupportErrorInfo> support;
    ASSERT_EQ(collection->QueryInterface(ISupportErrorInfo::iid, support.out()), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IVLCollection::iid), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IDispatch::iid), S_FALSE);

    CComPtr<IVLCollection> internal = NewFieldCollection();
    EXPECT_EQ(internal->QueryInterface(ISupportErrorInfo::iid, support.out()), E_NOINTERFACE);

    // Aggregated: the collection's interfaces answer for the outer object.
    TestTable* outerObject = nullptr;
    const auto outer = Make(&outerObject);
    CComPtr<IUnknown> inner;
    // An aggregated object may be asked only for IUnknown when it is created. That inner IUnknown
    // is then queried for IVLCollection, whose own IUnknown must be the outer object's.
    ASSERT_EQ(com::Create<CVLCollection>(outer, IUnknown::iid, inner.out()), S_OK);
    CComPtr<IVLCollection> aggregated;
    ASSERT_EQ(inner->QueryInterface(IVLCollection::iid, aggregated.out()), S_OK);
    CComPtr<IUnknown> identity;
    aggregated->QueryInterface(IUnknown::iid, identity.out());
    EXPECT_EQ(identity.get(), outer.get());
}

} // namespace
