// Record batches, the cursor over a batch and the record view it moves.
#include "model_helpers.h"

namespace
{
// One batch, a cursor made on it, and the record view of that cursor; the view reads whichever
// record the cursor is on.
struct Walk {
    CComPtr<IQZXRecordBatch> batch = made<IQZXRecordBatch>(datadef::CreateSimpleRecordBatch);
    CComPtr<IQZXCursor> cursor;
    CComPtr<IQZXRecord> record;
    Walk()
    {
        // A cursor made with first argument 1 starts at position 1, as the empty-batch test reads
        // back.
        EXPECT_EQ(batch->CreateCursor(1, 0, &cursor), S_OK);
        EXPECT_EQ(cursor->get_Record(&record), S_OK);
    }
    // Appends a record of the given numbers.
    void add(std::initializer_list<LONG> values)
    {
        // AddNew appends a record and moves the cursor onto it, so the values that follow go into
        // the new record.
        cursor->AddNew();
        for (LONG v : values)
            record->Add(CComVariant(v));
    }
    LONG position()
    {
        LONG p = -9;
        cursor->get_Position(&p);
        return p;
    }
    LONG value(LONG index)
    {
        CComVariant v;
        EXPECT_EQ(record->get_Item(index, &v), S_OK);
        // Reads lVal whatever the type, which holds because every value added through add is a
        // LONG.
        return v.lVal;
    }
};
} // namespace

// On an empty batch the moves answer S_FALSE and the position stays at 1, out of range. Delete and
// MoveTo(0, 0) are refused with E_INVALIDARG.
TEST(SimpleCursor, MovesOverAnEmptyBatch)
{
    Walk walk;
    VARIANT_BOOL moved = VARIANT_TRUE, outside = VARIANT_FALSE;
    EXPECT_EQ(walk.cursor->MoveFirst(), S_FALSE);
    EXPECT_EQ(walk.cursor->MoveLast(), S_FALSE);
    EXPECT_EQ(walk.cursor->MoveNext(&moved), S_FALSE);
    EXPECT_EQ(moved, VARIANT_FALSE);
    EXPECT_EQ(walk.position(), 1);
    walk.cursor->get_IsOutOfRange(&outside);
    EXPECT_EQ(outside, VARIANT_TRUE);
    EXPECT_EQ(walk.cursor->Delete(), E_INVALIDARG);
    EXPECT_EQ(walk.cursor->MoveTo(0, 0), E_INVALIDARG);
    // No record in view: nothing to read or change.
    LONG count = -1, index = 0;
    walk.record->get_Count(&count);
    EXPECT_EQ(count, 0);
    CComVariant peeked, value(LONG(1));
    EXPECT_EQ(walk.record->PeekValue(0, &peeked), E_INVALIDARG);
    EXPECT_EQ(walk.record->Add(value), E_UNEXPECTED);
    EXPECT_EQ(walk.record->FindIndexOf(&value, &index), E_UNEXPECTED);
    CComPtr<IUnknown> enumerator;
    EXPECT_EQ(walk.record->get__NewEnum(&enumerator), E_UNEXPECTED);
}

// After two adds the cursor is at 1. Deleting moves it back to 0 ({10}), and deleting the last
// record answers S_FALSE and leaves position -1.
TEST(SimpleCursor, AddNewAndDeleteKeepThePositionOnARecord)
{
    Walk walk;
    walk.add({10});
    walk.add({20});
    LONG count = 0;
    walk.cursor->get_Count(&count);
    EXPECT_EQ(walk.position(), 1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(walk.cursor->Delete(), S_OK);
    EXPECT_EQ(walk.position(), 0);
    EXPECT_EQ(walk.value(0), 10);
    EXPECT_EQ(walk.cursor->Delete(), S_FALSE);
    EXPECT_EQ(walk.position(), -1);
}

// {1, 2} sits at place 0 and i sits at place i + 1, so position 200 holds 199. The view must keep
// reading that record after another cursor adds 300 more, and must show 0 values once the batch is
// emptied.
TEST(SimpleCursor, TheViewReadsTheRecordAtItsPositionAfterTheBatchGrew)
{
    Walk walk;
    walk.add({1, 2});
    for (LONG i = 0; i < 300; ++i)
        walk.add({i});
    ASSERT_EQ(walk.cursor->MoveFirst(), S_OK);
    EXPECT_EQ(walk.value(1), 2);
    ASSERT_EQ(walk.cursor->MoveTo(200, 0), S_OK);
    EXPECT_EQ(walk.value(0), 199);
    // A second cursor adds records; the first one's view is not disturbed.
    CComPtr<IQZXCursor> other;
    walk.batch->CreateCursor(0, 0, &other);
    for (int i = 0; i < 300; ++i)
        other->AddNew();
    EXPECT_EQ(walk.value(0), 199);
    walk.batch->RemoveAll();
    LONG count = -1;
    walk.record->get_Count(&count);
    EXPECT_EQ(count, 0);
}

// Removing place 0 from {1, 2, 3} leaves {2, 3}. Insert accepts index == count (2) to append, but
// refuses 4, and index 3 of the resulting three values is DISP_E_BADINDEX.
TEST(SimpleRecord, EditsByIndex)
{
    Walk walk;
    walk.add({1, 2, 3});
    LONG count = 0;
    EXPECT_EQ(walk.record->Remove(0), S_OK);
    walk.record->get_Count(&count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(walk.value(0), 2);
    EXPECT_EQ(walk.record->Remove(count), E_INVALIDARG);
    CComVariant four(LONG(4));
    EXPECT_EQ(walk.record->Insert(count, &four), S_OK);
    EXPECT_EQ(walk.value(2), 4);
    EXPECT_EQ(walk.record->Insert(4, &four), E_INVALIDARG);
    EXPECT_EQ(walk.record->put_Item(0, CComVariant(u"two")), S_OK);
    CComVariant back;
    EXPECT_EQ(walk.record->get_Item(3, &back), DISP_E_BADINDEX);
    EXPECT_EQ(walk.record->put_Item(3, back), DISP_E_BADINDEX);

    // Peeked values are the stored ones, not copies.
    VARIANT peeked;
    // The peeked VARIANT is not cleared because it refers to the stored value; get_Item hands back
    // a copy with its own BSTR.
    ASSERT_EQ(walk.record->PeekValue(0, &peeked), S_OK);
    CComVariant item;
    walk.record->get_Item(0, &item);
    EXPECT_EQ(peeked.vt, VT_BSTR);
    EXPECT_NE(peeked.bstrVal, item.bstrVal);
    VARIANT again;
    walk.record->PeekValue(0, &again);
    EXPECT_EQ(peeked.bstrVal, again.bstrVal);
}

TEST(SimpleRecord, FindIndexOfComparesTypeAndValue)
{
    // Builds a VARIANT of the given type. Currency is stored as a 64-bit integer scaled by 10000,
    // so 2.5 becomes 25000.
    auto value = [](VARTYPE type, double number) {
        CComVariant v;
        v.vt = type;
        switch (type) {
        case VT_DATE:
            v.date = number;
            break;
        case VT_CY:
            v.cyVal.int64 = LONGLONG(number * 10000);
            break;
        case VT_R8:
            v.dblVal = number;
            break;
        case VT_I2:
            v.iVal = SHORT(number);
            break;
        case VT_UI1:
            v.bVal = BYTE(number);
            break;
        default:
            v.lVal = LONG(number);
        }
        return v;
    };
    Walk walk;
    walk.cursor->AddNew();
    const CComVariant stored[] = {value(VT_I4, 7),    value(VT_DATE, 45000.5), value(VT_CY, 2.5),
                                  CComVariant(u"ab"), value(VT_I2, 7),         CComVariant()};
    for (const CComVariant& v : stored)
        walk.record->Add(v);
    struct Case {
        CComVariant searched;
        LONG index;
    } cases[] = {
        {value(VT_I4, 7), 0},    {value(VT_DATE, 45000.5), 1}, {value(VT_CY, 2.5), 2},
        {CComVariant(u"ab"), 3}, {value(VT_I2, 7), 4},         {CComVariant(), 5},
        {value(VT_R8, 7), -1},   {CComVariant(u"a"), -1},      {value(VT_UI1, 7), -1},
    };
    // A match needs both the same type and the same value: VT_R8 7 misses VT_I4 7, VT_UI1 7 misses
    // VT_I2 7, and "a" misses "ab". An empty VARIANT finds the stored VT_EMPTY at place 5.
    for (Case& c : cases) {
        LONG index = 99;
        EXPECT_EQ(walk.record->FindIndexOf(&c.searched, &index), S_OK);
        EXPECT_EQ(index, c.index) << c.searched.vt;
    }
}

// The enumerator sees a value added after it was made, yields both values, and answers S_FALSE on
// the third Next.
TEST(SimpleRecord, EnumeratorWalksTheLiveValues)
{
    Walk walk;
    walk.add({1});
    CComPtr<IUnknown> unknown;
    ASSERT_EQ(walk.record->get__NewEnum(&unknown), S_OK);
    CComPtr<IEnumVARIANT> values;
    unknown.QueryInterface(values);
    walk.record->Add(CComVariant(LONG(2)));
    CComVariant a, b, c;
    EXPECT_EQ(values->Next(1, &a, nullptr), S_OK);
    EXPECT_EQ(values->Next(1, &b, nullptr), S_OK);
    EXPECT_EQ(values->Next(1, &c, nullptr), S_FALSE);
    EXPECT_EQ(b.lVal, 2);
}

// A deep clone of the batch keeps FirstRecordIndex 100 and both records, with their values. The
// record clone is taken while the cursor is on {3} and keeps that value after the batch is
// emptied, yet it still compares unequal to the view.
TEST(SimpleRecordBatch, ClonesCopyTheRecordsAndRecordClonesOwnTheirValues)
{
    Walk walk;
    walk.batch->put_FirstRecordIndex(100);
    walk.add({1, 2});
    walk.add({3});
    CComPtr<IDispatch> clone;
    ASSERT_EQ(walk.batch->Clone(VARIANT_TRUE, &clone), S_OK);
    CComPtr<IQZXRecordBatch> copy;
    clone.QueryInterface(copy);
    LONG first = 0, count = 0;
    copy->get_FirstRecordIndex(&first);
    copy->get_Count(&count);
    EXPECT_EQ(first, 100);
    EXPECT_EQ(count, 2);
    CComPtr<IQZXCursor> cursor;
    CComPtr<IQZXRecord> record;
    copy->CreateCursor(0, 0, &cursor);
    cursor->get_Record(&record);
    cursor->MoveFirst();
    CComVariant second;
    record->get_Item(1, &second);
    EXPECT_EQ(second.lVal, 2);

    CComPtr<IDispatch> recordClone;
    ASSERT_EQ(walk.record->Clone(VARIANT_FALSE, &recordClone), S_OK);
    CComPtr<IQZXRecord> detached;
    recordClone.QueryInterface(detached);
    walk.batch->RemoveAll();
    CComVariant kept;
    EXPECT_EQ(detached->get_Item(0, &kept), S_OK);
    EXPECT_EQ(kept.lVal, 3);
    VARIANT_BOOL equal = VARIANT_TRUE;
    EXPECT_EQ(walk.record->Equals(detached, &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_FALSE);
}
