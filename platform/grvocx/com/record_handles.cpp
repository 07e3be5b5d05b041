#include "grvocx/com/record_handles.h"

#include <map>
#include <mutex>

namespace grvocx
{

namespace
{
struct Table {
    std::mutex lock;
    std::map<int32_t, NttRecord*> records;
    int32_t next = 1;
};
Table& table()
{
    static Table t;
    return t;
}
} // namespace

int32_t RecordHandle(NttRecord* record)
{
    if (!record)
        return 0;
    Table& t = table();
    std::lock_guard guard(t.lock);
    for (const auto& [handle, r] : t.records)
        if (r == record)
            return handle;
    // Numbers are not reused while the process lives, so a stale number never names a new record.
    const int32_t handle = t.next++;
    t.records[handle] = record;
    return handle;
}

NttRecord* RecordFromHandle(int32_t handle)
{
    Table& t = table();
    std::lock_guard guard(t.lock);
    auto it = t.records.find(handle);
    return it == t.records.end() ? nullptr : it->second;
}

void ForgetRecord(int32_t handle)
{
    Table& t = table();
    std::lock_guard guard(t.lock);
    t.records.erase(handle);
}

} // namespace grvocx
