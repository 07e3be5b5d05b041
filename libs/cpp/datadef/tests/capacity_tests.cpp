// A capacity a client asks for is a hint: one the process cannot hold is answered with an
// error, never an end of the program.
#include "model_helpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace
{

TEST(modelCapacity, ACapacityBeyondMemoryIsRefusedAndTheListStaysUsable)
{
    struct Case {
        const char* name;
        std::function<HRESULT(LONG)> ensure;
        std::function<LONG()> count;
    };
    const auto fields = made<IQZXFields>(datadef::CreateSimpleFields);
    const auto batch = made<IQZXRecordBatch>(datadef::CreateSimpleRecordBatch);
    CComPtr<IQZXCursor> cursor;
    ASSERT_EQ(batch->CreateCursor(0, 0, &cursor), S_OK);
    ASSERT_EQ(cursor->AddNew(), S_OK);
    CComPtr<IQZXRecord> record;
    ASSERT_EQ(cursor->get_Record(&record), S_OK);
    auto counted = [](auto& object) {
        return [&object] {
            LONG n = -1;
            object->get_Count(&n);
            return n;
        };
    };
    const Case cases[] = {
        {"fields", [&](LONG n) { return fields->EnsureCapacity(n); }, counted(fields)},
        {"record batch", [&](LONG n) { return batch->EnsureCapacity(n); }, counted(batch)},
        {"record", [&](LONG n) { return record->EnsureCapacity(n); }, counted(record)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LONG before = c.count();
        // Refused where the machine cannot hold it; a machine that can may reserve it.
        const HRESULT hr = c.ensure(std::numeric_limits<LONG>::max());
        EXPECT_TRUE(hr == E_OUTOFMEMORY || hr == S_OK) << std::hex << hr;
        EXPECT_EQ(c.count(), before);
        EXPECT_EQ(c.ensure(4), S_OK);
    }
}

} // namespace
