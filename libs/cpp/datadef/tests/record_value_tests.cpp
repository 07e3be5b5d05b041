// A record's values are clients' objects: their AddRef and Release run while the record, its
// batch, a copy of them or their enumerator is at work, and may change them or drop them.
#include "model_helpers.h"

#include "com/tests/meddling_item.h"

#include <functional>
#include <memory>
#include <string>

namespace
{

// A batch of one record [meddler, other, 7], viewed by a cursor's record; the record holds
// the only reference to each object, which frees itself at its last Release.
struct Scene {
    CComPtr<IQZXRecordBatch> batch = made<IQZXRecordBatch>(datadef::CreateSimpleRecordBatch);
    CComPtr<IQZXCursor> cursor;
    CComPtr<IQZXRecord> record;
    probe::MeddlingItem* meddler = new probe::MeddlingItem;
    probe::MeddlingItem* other = new probe::MeddlingItem;

    Scene()
    {
        EXPECT_EQ(batch->CreateCursor(0, 0, &cursor), S_OK);
        EXPECT_EQ(cursor->get_Record(&record), S_OK);
        EXPECT_EQ(cursor->AddNew(), S_OK);
        for (probe::MeddlingItem* item : {meddler, other}) {
            EXPECT_EQ(record->Add(CComVariant(static_cast<IDispatch*>(item))), S_OK);
            item->Release();
        }
        EXPECT_EQ(record->Add(CComVariant(LONG(7))), S_OK);
    }
};

// A record of a batch of its own, to copy into.
CComPtr<IQZXRecord> recordToFill(CComPtr<IQZXRecordBatch>& batch)
{
    batch = made<IQZXRecordBatch>(datadef::CreateSimpleRecordBatch);
    CComPtr<IQZXCursor> cursor;
    CComPtr<IQZXRecord> record;
    batch->CreateCursor(0, 0, &cursor);
    cursor->get_Record(&record);
    cursor->AddNew();
    record->Add(CComVariant(LONG(1)));
    return record;
}

VARIANT itself(IDispatch* item)
{
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_DISPATCH;
    value.pdispVal = item;
    return value;
}

} // namespace

// Every member that runs a value's code, with a value that, from that code, grows the record
// or its batch, replaces itself, takes every value or record out, or drops the last
// reference to the record and its batch. A value read after it was let go, or a walk over a
// changed list, shows as a fault; afterwards both objects have been freed, none leaked.
TEST(SimpleRecord, ValuesChangingTheRecordFromTheirOwnCodeBreakNothing)
{
    using probe::Meddle;
    const struct Member {
        const char* name;
        Meddle when;
        std::function<void(Scene&)> call;
    } members[] = {
        {"get_Item", Meddle::OnAddRef,
         [](Scene& s) {
             CComVariant value;
             EXPECT_EQ(s.record->get_Item(0, &value), S_OK);
         }},
        {"put_Item to it", Meddle::OnAddRef, [](Scene& s) { s.record->put_Item(2, itself(s.meddler)); }},
        {"put_Item over it", Meddle::OnRelease,
         [](Scene& s) { s.record->put_Item(0, CComVariant(LONG(5))); }},
        {"Add", Meddle::OnAddRef, [](Scene& s) { s.record->Add(itself(s.meddler)); }},
        {"Insert", Meddle::OnAddRef,
         [](Scene& s) {
             VARIANT value = itself(s.meddler);
             s.record->Insert(0, &value);
         }},
        {"Remove", Meddle::OnRelease, [](Scene& s) { EXPECT_EQ(s.record->Remove(0), S_OK); }},
        {"RemoveAll", Meddle::OnRelease, [](Scene& s) { EXPECT_EQ(s.record->RemoveAll(), S_OK); }},
        {"record CopyTo", Meddle::OnAddRef,
         [](Scene& s) {
             CComPtr<IQZXRecordBatch> batch;
             CComPtr<IQZXRecord> target = recordToFill(batch);
             s.record->CopyTo(target, VARIANT_FALSE);
         }},
        {"record Clone", Meddle::OnAddRef,
         [](Scene& s) {
             CComPtr<IDispatch> copy;
             s.record->Clone(VARIANT_TRUE, &copy);
         }},
        {"batch Clone", Meddle::OnAddRef,
         [](Scene& s) {
             CComPtr<IDispatch> copy;
             s.batch->Clone(VARIANT_TRUE, &copy);
         }},
        {"batch RemoveAll", Meddle::OnRelease, [](Scene& s) { EXPECT_EQ(s.batch->RemoveAll(), S_OK); }},
        {"cursor Delete", Meddle::OnRelease, [](Scene& s) { s.cursor->Delete(); }},
        {"enumerator Next", Meddle::OnAddRef,
         [](Scene& s) {
             CComPtr<IUnknown> listed;
             ASSERT_EQ(s.record->get__NewEnum(&listed), S_OK);
             CComPtr<IEnumVARIANT> values;
             listed.QueryInterface(values);
             VARIANT got[3];
             ULONG fetched = 0;
             values->Next(3, got, &fetched);
             for (ULONG i = 0; i < fetched; ++i)
                 VariantClear(&got[i]);
         }},
    };
    struct Raw {
        IQZXRecordBatch* batch;
        IQZXCursor* cursor;
        IQZXRecord* record;
        probe::MeddlingItem* meddler;
    };
    const struct Action {
        const char* name;
        std::function<void(const Raw&, std::shared_ptr<Scene>&)> run;
    } actions[] = {
        {"adds 16 values",
         [](const Raw& s, std::shared_ptr<Scene>&) {
             for (LONG i = 0; i < 16; ++i)
                 s.record->Add(CComVariant(i));
         }},
        {"adds 300 records, so the batch's records move",
         [](const Raw& s, std::shared_ptr<Scene>&) {
             CComPtr<IQZXCursor> more;
             s.batch->CreateCursor(0, 0, &more);
             for (int i = 0; i < 300; ++i)
                 more->AddNew();
         }},
        {"replaces itself",
         [](const Raw& s, std::shared_ptr<Scene>&) {
             VARIANT me = itself(s.meddler);
             LONG at = -1;
             while (s.record->FindIndexOf(&me, &at) == S_OK && at >= 0)
                 s.record->put_Item(at, CComVariant(LONG(0)));
         }},
        {"removes every value", [](const Raw& s, std::shared_ptr<Scene>&) { s.record->RemoveAll(); }},
        {"empties the batch", [](const Raw& s, std::shared_ptr<Scene>&) { s.batch->RemoveAll(); }},
        {"drops the record and its batch", [](const Raw&, std::shared_ptr<Scene>& owner) { owner.reset(); }},
    };
    for (const Member& member : members)
        for (const Action& action : actions) {
            SCOPED_TRACE(std::string(member.name) + ", the value " + action.name);
            auto scene = std::make_shared<Scene>();
            const Raw raw{scene->batch, scene->cursor, scene->record, scene->meddler};
            const auto trace = scene->meddler->trace, otherTrace = scene->other->trace;
            // The value holds the last reference to all of them when it is the one to drop it.
            auto owner = std::make_shared<std::shared_ptr<Scene>>();
            Scene& held = *scene;
            if (action.name == std::string("drops the record and its batch"))
                std::swap(*owner, scene);
            held.meddler->Arm(member.when, [&action, raw, owner] { action.run(raw, *owner); });
            // The member is called on the scene, which the value may free meanwhile.
            member.call(held);
            EXPECT_TRUE(trace->acted);
            scene.reset();
            owner->reset();
            EXPECT_TRUE(trace->freed);
            EXPECT_TRUE(otherTrace->freed);
        }
}
