#include "gravikaux/device_table.h"

#include <map>

namespace gravikaux
{

namespace
{
struct Table {
    std::map<int32_t, grvocx::Grvocx*> engines;
    int32_t next = 1;
};
Table& table()
{
    static Table t;
    return t;
}
} // namespace

int32_t AttachDevice(grvocx::Grvocx& engine)
{
    Table& t = table();
    for (const auto& [handle, e] : t.engines)
        if (e == &engine)
            return handle;
    const int32_t handle = t.next++;
    t.engines[handle] = &engine;
    return handle;
}

void DetachDevice(int32_t handle)
{
    table().engines.erase(handle);
}

grvocx::Grvocx* DeviceFromHandle(int32_t handle)
{
    const Table& t = table();
    auto it = t.engines.find(handle);
    return it == t.engines.end() ? nullptr : it->second;
}

} // namespace gravikaux
