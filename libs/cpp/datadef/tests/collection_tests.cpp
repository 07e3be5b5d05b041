// The field list, the batch list and the rowset that holds them.
#include "model_helpers.h"

#include "com/tests/meddling_item.h"

#include <functional>
#include <memory>
#include <string>

#include <vector>

namespace
{
// Builds a fresh field list holding the given items in their order; an empty vector gives an empty
// list.
CComPtr<IQZXFields> fieldsOf(const std::vector<CComPtr<IQZXField>>& items)
{
    auto fields = made<IQZXFields>(datadef::CreateSimpleFields);
    for (const auto& field : items)
        fields->Add(field);
    return fields;
}
} // namespace

// FindIndexOf matches by object identity: twin has the same name as held[2] yet is not found. A
// miss returns S_FALSE and writes -1, an empty list misses too, and a null output pointer gives
// E_POINTER.
TEST(SimpleFields, FindIndexOfFindsThatVeryObject)
{
    auto twin = newField(u"C");
    const std::vector<CComPtr<IQZXField>> held = {newField(u"A"), newField(u"B"), newField(u"C")};
    auto fields = fieldsOf(held);
    auto empty = fieldsOf({});
    struct Case {
        IQZXFields* in;
        IDispatch* searched;
        HRESULT result;
        LONG index;
    } cases[] = {
        {fields, held[2], S_OK, 2},
        {fields, twin, S_FALSE, -1},
        {empty, held[0], S_FALSE, -1},
    };
    for (const Case& c : cases) {
        // Preset to 99 so that the expected -1 shows that the call writes the index on a miss
        // instead of leaving it untouched.
        LONG index = 99;
        EXPECT_EQ(c.in->FindIndexOf(c.searched, &index), c.result);
        EXPECT_EQ(index, c.index);
    }
    EXPECT_EQ(fields->FindIndexOf(twin, nullptr), E_POINTER);
}

// Find by short display name ignores case and returns the first match: "price" hits place 1
// ("PRICE") before place 2 ("Price"). An empty name finds nothing, even though field 0 has no
// name.
TEST(SimpleFields, FindMatchesDisplayNamesWithoutCase)
{
    auto fields = fieldsOf({newField(), newField(u"PRICE"), newField(u"Price")});
    struct Case {
        const char16_t* name;
        LONG index;
    } cases[] = {{u"price", 1}, {u"", -1}, {u"cost", -1}};
    for (const Case& c : cases) {
        LONG index = 99;
        EXPECT_EQ(fields->Find(CComBSTR(c.name), qzFieldDisplayNameShort, 1024, &index), S_OK)
            << com::ToUtf8(c.name);
        EXPECT_EQ(index, c.index) << com::ToUtf8(c.name);
    }
    CComPtr<IQZXField> found;
    // A miss in FindField is still S_OK, with a null field rather than an error.
    EXPECT_EQ(fields->FindField(CComBSTR(u"cost"), 1, 1024, &found), S_OK);
    EXPECT_EQ(found.get(), nullptr);
    EXPECT_EQ(fields->FindField(CComBSTR(u"price"), 1, 1024, &found), S_OK);
    EXPECT_NE(found.get(), nullptr);
    LONG index = 0;
    EXPECT_EQ(fields->Find(nullptr, 1, 1024, &index), E_POINTER);
    // Type 6 lies outside the display-name types 0 to 5, so it is refused before any search.
    EXPECT_EQ(fields->Find(CComBSTR(u"x"), 6, 1024, &index), E_INVALIDARG);
}

// Equals walks both lists pairwise by identity: the counts must match and each place must hold the
// same object. So [a,b] and [b,a] differ, a new field named "A" is not a, and two empty lists are
// equal.
TEST(SimpleFields, EqualsComparesItemsPairwise)
{
    auto a = newField(u"A"), b = newField(u"B");
    struct Case {
        CComPtr<IQZXFields> left, right;
        VARIANT_BOOL equal;
    } cases[] = {
        {fieldsOf({a}), fieldsOf({a, b}), VARIANT_FALSE},
        {fieldsOf({}), fieldsOf({}), VARIANT_TRUE},
        {fieldsOf({a, b}), fieldsOf({a, b}), VARIANT_TRUE},
        {fieldsOf({a, b}), fieldsOf({b, a}), VARIANT_FALSE},
        {fieldsOf({a}), fieldsOf({newField(u"A")}), VARIANT_FALSE},
    };
    for (const Case& c : cases) {
        // Preset to 5, which is neither VARIANT_TRUE nor VARIANT_FALSE, so every case shows that
        // the call wrote its answer.
        VARIANT_BOOL equal = 5;
        EXPECT_EQ(c.left->Equals(c.right, &equal), S_OK);
        EXPECT_EQ(equal, c.equal);
    }
}

// CopyTo replaces the target's items rather than appending: the two old fields give way to the
// single Price. A shallow copy places the same object, and a deep copy places a different object
// with the same name.
TEST(SimpleFields, CopyToSharesOrClonesTheFields)
{
    auto price = newField(u"Price");
    auto source = fieldsOf({price});
    for (VARIANT_BOOL deep : {VARIANT_FALSE, VARIANT_TRUE}) {
        auto target = fieldsOf({newField(u"Old"), newField(u"Older")});
        ASSERT_EQ(source->CopyTo(target, deep), S_OK);
        LONG count = 0;
        target->get_Count(&count);
        ASSERT_EQ(count, 1);
        CComPtr<IQZXField> copied;
        target->get_Item(0, &copied);
        CComBSTR name;
        copied->get_Name(&name);
        EXPECT_EQ(text(name), u"Price");
        EXPECT_EQ(copied.get() == price.get(), !deep);
    }
}

// Reading or writing outside [0, count) gives DISP_E_BADINDEX and leaves the output null, and
// Remove gives E_INVALIDARG. Insert accepts index == count (here 1) and even a null item, growing
// the list to 2, but refuses 2.
TEST(SimpleFields, IndexesOutsideTheListAreRefused)
{
    auto fields = fieldsOf({newField(u"A")});
    CComPtr<IQZXField> item;
    EXPECT_EQ(fields->get_Item(1, &item), DISP_E_BADINDEX);
    EXPECT_EQ(fields->get_Item(-1, &item), DISP_E_BADINDEX);
    EXPECT_EQ(item.get(), nullptr);
    EXPECT_EQ(fields->put_Item(1, newField()), DISP_E_BADINDEX);
    EXPECT_EQ(fields->Remove(1), E_INVALIDARG);
    EXPECT_EQ(fields->Insert(2, newField()), E_INVALIDARG);
    EXPECT_EQ(fields->Insert(1, nullptr), S_OK);
    LONG count = 0;
    fields->get_Count(&count);
    EXPECT_EQ(count, 2);

    CComPtr<IUnknown> unknown;
    ASSERT_EQ(fields->get__NewEnum(&unknown), S_OK);
    CComPtr<IEnumVARIANT> items;
    unknown.QueryInterface(items);
    fields->RemoveAll(); // the enumerator walks the list as it was
    VARIANT values[3];
    ULONG fetched = 0;
    // Asking for 3 of the 2 snapshot items returns S_FALSE with fetched set to 2.
    EXPECT_EQ(items->Next(3, values, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(values[0].vt, VT_DISPATCH);
    // Each fetched VARIANT carries its own reference, which the caller must clear.
    for (ULONG i = 0; i < fetched; ++i)
        VariantClear(&values[i]);
}

TEST(SimpleRowset, FacesSettingsAndCollections)
{
    auto rowset = made<IQZXRowset>(datadef::CreateSimpleRowset);
    VARIANT_BOOL known = VARIANT_FALSE;
    rowset->get_IsTotalCountKnown(&known);
    EXPECT_EQ(known, VARIANT_TRUE);
    // 2147483647 is the largest LONG.
    rowset->put_TotalCount(2147483647);
    rowset->get_IsTotalCountKnown(&known);
    EXPECT_EQ(known, VARIANT_FALSE);
    LONG batchSize = 0, integer = 0;
    VARIANT_BOOL flag = VARIANT_FALSE;
    rowset->get_BatchSize(&batchSize);
    rowset->get_IntegerSetting(&integer);
    rowset->get_BooleanSetting(&flag);
    EXPECT_EQ(batchSize, 100);
    EXPECT_EQ(integer, -1);
    EXPECT_EQ(flag, VARIANT_TRUE);
    // 2 is not VARIANT_TRUE (-1), yet it reads back as VARIANT_TRUE.
    rowset->put_BooleanSetting(2);
    rowset->get_BooleanSetting(&flag);
    EXPECT_EQ(flag, VARIANT_TRUE);

    CComPtr<IQZXRowsetMetaData> metaData, queried;
    ASSERT_EQ(rowset->get_MetaData(&metaData), S_OK);
    // The face returned by get_MetaData and the one returned by QueryInterface must be the same
    // pointer.
    ASSERT_EQ(rowset.QueryInterface(queried), S_OK);
    EXPECT_EQ(metaData.get(), queried.get());
    CComPtr<IQZXFields> first, second;
    metaData->get_DataFields(&first);
    metaData->get_DataFields(&second);
    EXPECT_NE(first.get(), nullptr);
    EXPECT_EQ(first.get(), second.get());
    CComPtr<IDispatch> clone;
    EXPECT_EQ(metaData->Clone(VARIANT_FALSE, &clone), E_NOTIMPL);
    // A null list is accepted, and the next read returns a different list from the one held
    // before.
    EXPECT_EQ(metaData->put_DataFields(nullptr), S_OK);
    CComPtr<IQZXFields> fresh;
    metaData->get_DataFields(&fresh);
    EXPECT_NE(fresh.get(), first.get());

    CComPtr<IQZXRecordBatches> batches, again;
    rowset->get_RecordBatches(&batches);
    rowset->get_RecordBatches(&again);
    EXPECT_EQ(batches.get(), again.get());
    VARIANT nothing;
    VariantInit(&nothing);
    EXPECT_EQ(rowset->reserved2(nothing), E_NOTIMPL);
}

// Every member that runs an item's code, with an item that, from that code, grows the list,
// takes itself or every item out, or drops the collection's last reference. The collection
// holds the item's only reference, so a walk over a changed list or an item let go during
// its own call shows as a fault; afterwards every reference the collection took is given back.
TEST(SimpleFields, ItemsChangingTheListFromTheirOwnCodeBreakNothing)
{
    using probe::Meddle;
    // list is a raw pointer because in the "drops the collection" runs the last counted reference
    // is held by the meddler's action, not by the test.
    struct Scene {
        IQZXFields* list;
        probe::MeddlingItem* meddler; // at place 1 of [plain, meddler, plain]
        IQZXField* plain;
    };
    // Each entry pairs a collection member with the meddler hook that the member's call reaches
    // (AddRef, QueryInterface or Release), so the action runs from inside that member.
    const struct Member {
        const char* name;
        Meddle when;
        std::function<void(const Scene&)> call;
    } members[] = {
        {"_NewEnum", Meddle::OnAddRef,
         [](const Scene& s) {
             CComPtr<IUnknown> items;
             EXPECT_EQ(s.list->get__NewEnum(&items), S_OK);
         }},
        {"Item", Meddle::OnQueryInterface,
         [](const Scene& s) {
             CComPtr<IQZXField> item;
             s.list->get_Item(1, &item);
         }},
        {"Item set to it", Meddle::OnAddRef, [](const Scene& s) { s.list->put_Item(0, s.meddler); }},
        {"Item set over it", Meddle::OnRelease, [](const Scene& s) { s.list->put_Item(1, s.plain); }},
        {"Add", Meddle::OnAddRef, [](const Scene& s) { EXPECT_EQ(s.list->Add(s.meddler), S_OK); }},
        {"Insert", Meddle::OnAddRef, [](const Scene& s) { EXPECT_EQ(s.list->Insert(0, s.meddler), S_OK); }},
        {"Remove", Meddle::OnRelease, [](const Scene& s) { EXPECT_EQ(s.list->Remove(1), S_OK); }},
        {"RemoveAll", Meddle::OnRelease, [](const Scene& s) { EXPECT_EQ(s.list->RemoveAll(), S_OK); }},
        {"FindIndexOf", Meddle::OnQueryInterface,
         [](const Scene& s) {
             LONG index = 0;
             s.list->FindIndexOf(newField(u"Z"), &index);
         }},
        {"Find", Meddle::OnQueryInterface,
         [](const Scene& s) {
             LONG index = 0;
             s.list->Find(CComBSTR(u"Z"), qzFieldDisplayNameShort, 1024, &index);
         }},
        {"FindField", Meddle::OnQueryInterface,
         [](const Scene& s) {
             CComPtr<IQZXField> found;
             s.list->FindField(CComBSTR(u"Z"), qzFieldDisplayNameShort, 1024, &found);
         }},
        {"CopyTo", Meddle::OnAddRef,
         [](const Scene& s) { s.list->CopyTo(fieldsOf({newField(u"Old")}), VARIANT_FALSE); }},
        {"CopyTo deep", Meddle::OnQueryInterface,
         [](const Scene& s) { s.list->CopyTo(fieldsOf({}), VARIANT_TRUE); }},
        {"Equals", Meddle::OnQueryInterface,
         [](const Scene& s) {
             VARIANT_BOOL equal = VARIANT_TRUE;
             // The other list has three items, so the pairwise walk goes past place 0 and reaches
             // the meddler at place 1.
             s.list->Equals(fieldsOf({s.plain, newField(u"B"), s.plain}), &equal);
         }},
    };
    const struct Action {
        const char* name;
        std::function<void(IQZXFields*, probe::MeddlingItem*, CComPtr<IQZXFields>&)> run;
    } actions[] = {
        {"adds 16 items",
         [](IQZXFields* list, probe::MeddlingItem*, CComPtr<IQZXFields>&) {
             // Sixteen appends from inside the member's call, so the list's storage may move while
             // the member is walking it.
             for (int i = 0; i < 16; ++i)
                 list->Add(nullptr);
         }},
        {"removes itself",
         [](IQZXFields* list, probe::MeddlingItem* meddler, CComPtr<IQZXFields>&) {
             LONG at = -1;
             // Repeats until FindIndexOf stops answering S_OK, because members such as Add, Insert
             // or put_Item can leave the meddler at more than one place.
             while (list->FindIndexOf(meddler, &at) == S_OK)
                 list->Remove(at);
         }},
        {"removes every item",
         [](IQZXFields* list, probe::MeddlingItem*, CComPtr<IQZXFields>&) { list->RemoveAll(); }},
        {"drops the collection",
         [](IQZXFields*, probe::MeddlingItem*, CComPtr<IQZXFields>& owner) { owner.Release(); }},
    };
    for (const Member& member : members)
        for (const Action& action : actions) {
            SCOPED_TRACE(std::string(member.name) + ", the item " + action.name);
            const CComPtr<IQZXField> plain = newField(u"A");
            CComPtr<IQZXFields> held = fieldsOf({plain});
            IQZXFields* list = held;
            // Together with the Adds below, this gives the list [plain, meddler, plain].
            auto* meddler = new probe::MeddlingItem;
            list->Add(meddler);
            list->Add(plain);
            meddler->Release(); // the collection's reference is its only one
            // The trace is kept apart from the meddler so that its flags can still be read after
            // the meddler is freed.
            const auto trace = meddler->trace;
            // The item holds the collection's last reference when it is the one to drop it.
            auto owner = std::make_shared<CComPtr<IQZXFields>>();
            if (action.name == std::string("drops the collection"))
                std::swap(*owner, held);
            meddler->Arm(member.when, [&action, list, meddler, owner] { action.run(list, meddler, *owner); });
            member.call({list, meddler, plain});
            // acted proves the action ran inside the member's call, and freed proves that the
            // collection gave back every reference it took to the meddler.
            EXPECT_TRUE(trace->acted);
            // Each holder is released; whichever one was swapped empty is left as it is.
            held.Release();
            owner->Release();
            EXPECT_TRUE(trace->freed);
        }
}
