/*
 * Keeps the process-wide table that maps handshake numbers to live descriptor objects and their
 * types. Each HandshakeEntry adds itself under a fresh number when constructed and removes itself
 * when destroyed. FindHandshakeObject looks a number up, and all three take the same mutex.
 */
#include "descriptor_handshake.h"

#include <unistd.h>

#include <map>
#include <mutex>

namespace gridcontrol
{
namespace
{
struct Entry {
    void* object;
    const std::type_info* type;
};
// Objects are made and ended on any thread (threading model Both).
struct Table {
    std::mutex lock;
    std::map<LONG, Entry> entries;
    LONG next = 1;
};
Table& TheTable()
{
    static Table table;
    return table;
}
} // namespace

LONG CurrentProcessId()
{
    return LONG(getpid());
}

HandshakeEntry::HandshakeEntry(void* object, const std::type_info& type)
{
    Table& table = TheTable();
    std::lock_guard guard(table.lock);
    number_ = table.next++;
    table.entries.emplace(number_, Entry{object, &type});
}

HandshakeEntry::~HandshakeEntry()
{
    Table& table = TheTable();
    std::lock_guard guard(table.lock);
    table.entries.erase(number_);
}

void* FindHandshakeObject(LONG number, const std::type_info& type)
{
    Table& table = TheTable();
    std::lock_guard guard(table.lock);
    const auto found = table.entries.find(number);
    // The number alone is not enough: the stored type must equal the asked one, so a font's number
    // looked up as a format yields null.
    return found != table.entries.end() && *found->second.type == type ? found->second.object : nullptr;
}

} // namespace gridcontrol
