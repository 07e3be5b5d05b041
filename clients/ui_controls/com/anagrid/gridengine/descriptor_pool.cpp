/*
 * Keeps each distinct descriptor once, in a vector sorted by Compare, with a reference count, and
 * gives it a handle that stays valid across insertions and removals. CArrayIndexMapper supplies
 * that indirection: each slot stores the entry's current index plus one. So whenever
 * CDescriptorManager inserts or erases an entry, it must tell the mapper, which then shifts every
 * stored index at or past that position. Acquire looks a value up by binary search and Release
 * removes an entry when its count reaches zero. ReplaceValue either trades the handle for the new
 * value's handle, or rewrites the shared descriptor and moves it to its new sorted place.
 */
#include "descriptor_pool.h"

#include <algorithm>
#include <new>

namespace gridengine
{

namespace
{
// DescriptorHandle is 16-bit and 0 means no handle, so handles run from 1 up to this value.
constexpr size_t kMaxHandles = 65535;
}

// A zero step becomes 1 so a full table can still grow, and any larger limit is cut down to
// kMaxHandles.
CArrayIndexMapper::CArrayIndexMapper(size_t capacity, size_t step, size_t maxHandles)
    : step_(step ? step : 1), maxHandles_(std::min(maxHandles, kMaxHandles))
{
    slots_.reserve(capacity);
}

int CArrayIndexMapper::IndexOf(DescriptorHandle handle) const
{
    // Handle 0 and handles past the table name nothing. A free slot holds 0, so the subtraction
    // below gives -1 for it too.
    if (handle == 0 || handle > slots_.size())
        return -1;
    return int(slots_[handle - 1]) - 1;
}

DescriptorHandle CArrayIndexMapper::AllocHandle(size_t index)
{
    size_t slot = 0;
    // The lowest free slot is taken, so freed handles are reused before the table grows.
    while (slot < slots_.size() && slots_[slot] != 0)
        ++slot;
    if (slot == slots_.size()) {
        // A handle past 65,535 would wrap onto a live one.
        if (slots_.size() >= maxHandles_)
            return 0;
        try {
            // The table grows by step_ slots at a time and never reserves past the handle limit.
            if (slots_.size() == slots_.capacity())
                slots_.reserve(std::min(slots_.size() + step_, maxHandles_));
            slots_.push_back(0);
        } catch (const std::bad_alloc&) {
            return 0;
        }
    }
    // The new entry goes in at index, so every entry at or past it moves up one. Example: slots
    // holding 1,2,3 with an insert at index 1 become 1,3,4, and a new fourth slot gets 2, so
    // handle 4 names index 1.
    for (uint32_t& stored : slots_)
        if (stored != 0 && stored - 1 >= index)
            ++stored;
    slots_[slot] = uint32_t(index + 1);
    return DescriptorHandle(slot + 1);
}

void CArrayIndexMapper::FreeHandle(DescriptorHandle handle)
{
    const int index = IndexOf(handle);
    if (index < 0)
        return;
    slots_[handle - 1] = 0;
    // Entries past the removed one move down one index, matching the erase the caller performs.
    for (uint32_t& stored : slots_)
        if (stored != 0 && stored - 1 > uint32_t(index))
            --stored;
}

void CArrayIndexMapper::Rebind(DescriptorHandle handle, size_t index)
{
    if (handle == 0 || handle > slots_.size())
        return;
    // This is the same shift as in AllocHandle. The handle's own slot is already 0 here, so it is
    // not moved, and it is then set to the new index.
    for (uint32_t& stored : slots_)
        if (stored != 0 && stored - 1 >= index)
            ++stored;
    slots_[handle - 1] = uint32_t(index + 1);
}

CDescriptorManager::CDescriptorManager(size_t capacity, size_t step) : step_(step), mapper_(capacity, step)
{
    entries_.reserve(capacity);
}

CDescriptorManager::~CDescriptorManager()
{
    for (Entry& e : entries_)
        delete e.descriptor;
}

bool CDescriptorManager::Find(const CDescriptor& value, size_t& index) const
{
    // Binary search over entries_, which stays sorted by Compare. When nothing matches, low ends
    // at the first entry greater than value.
    size_t low = 0, high = entries_.size();
    while (low < high) {
        const size_t mid = (low + high) / 2;
        const int c = entries_[mid].descriptor->Compare(value);
        if (c == 0) {
            index = mid;
            return true;
        }
        if (c < 0)
            low = mid + 1;
        else
            high = mid;
    }
    index = low;
    return false;
}

DescriptorHandle CDescriptorManager::Acquire(const CDescriptor& value)
{
    size_t index;
    if (Find(value, index)) {
        ++entries_[index].count;
        return entries_[index].handle;
    }
    CDescriptor* copy = value.Clone();
    if (!copy)
        return 0;
    // Room is reserved before AllocHandle runs, because AllocHandle shifts the mapper's indexes at
    // once. The insert below then cannot throw after the mapper has changed.
    try {
        if (entries_.size() == entries_.capacity())
            entries_.reserve(entries_.size() + step_);
    } catch (const std::bad_alloc&) {
        delete copy;
        return 0;
    }
    const DescriptorHandle handle = mapper_.AllocHandle(index);
    if (!handle) {
        delete copy;
        return 0;
    }
    entries_.insert(entries_.begin() + std::ptrdiff_t(index), Entry{copy, handle, 1}); // capacity reserved
    return handle;
}

DescriptorHandle CDescriptorManager::AddRef(DescriptorHandle handle)
{
    const int index = mapper_.IndexOf(handle);
    if (index >= 0)
        ++entries_[size_t(index)].count;
    return handle;
}

void CDescriptorManager::Release(DescriptorHandle handle)
{
    const int index = mapper_.IndexOf(handle);
    if (index < 0)
        return;
    Entry& entry = entries_[size_t(index)];
    // Other holders still use the entry.
    if (--entry.count > 0)
        return;
    delete entry.descriptor;
    // FreeHandle reads the handle's slot through IndexOf, so it runs while that slot still maps.
    // It then lowers the indexes above the erased entry.
    mapper_.FreeHandle(handle);
    entries_.erase(entries_.begin() + index);
}

const CDescriptor& CDescriptorManager::Get(DescriptorHandle handle) const
{
    int index = mapper_.IndexOf(handle);
    // A handle that names nothing reads as the pool's default descriptor.
    if (index < 0)
        index = mapper_.IndexOf(default_);
    return *entries_[size_t(index)].descriptor;
}

uint32_t CDescriptorManager::RefCount(DescriptorHandle handle) const
{
    const int index = mapper_.IndexOf(handle);
    return index < 0 ? 0 : entries_[size_t(index)].count;
}

DescriptorHandle CDescriptorManager::ReplaceValue(DescriptorHandle handle, const CDescriptor& value,
                                                  bool inPlace)
{
    const int index = mapper_.IndexOf(handle);
    // For the same value, nothing changes and no count moves.
    if (index >= 0 && entries_[size_t(index)].descriptor->Compare(value) == 0)
        return handle;
    // Acquire runs before Release, so when it fails the caller's reference is still held.
    if (!inPlace || index < 0) {
        const DescriptorHandle acquired = Acquire(value);
        if (acquired)
            Release(handle);
        return acquired;
    }
    size_t target;
    // Another entry already equals the value, so the descriptor is left as it was.
    if (Find(value, target))
        return 0;
    // The copied Entry keeps the descriptor pointer, handle and count; only its position changes.
    Entry entry = entries_[size_t(index)];
    entries_.erase(entries_.begin() + index);
    mapper_.FreeHandle(handle);
    // The handle's slot is free now; Rebind points it at the new place.
    if (target > size_t(index))
        --target;
    // The target was found before the erase, and positions past the removed entry shifted down
    // one. For example, index 1 with target 4 inserts at 3.
    entries_.insert(entries_.begin() + std::ptrdiff_t(target), entry);
    mapper_.Rebind(handle, target);
    // The value is copied only after the move, so every holder of the handle sees the new
    // descriptor.
    entry.descriptor->CopyFrom(value);
    return handle;
}

CFontDescriptorManager::CFontDescriptorManager() : CDescriptorManager(10, 5)
{
    // The pool holds one reference to its default entry, which the destructor gives back. Entries
    // still left after that are deleted by the base destructor.
    default_ = Acquire(CFontDescriptor());
}

CFontDescriptorManager::~CFontDescriptorManager()
{
    Release(default_);
}

CFormatDescriptorManager::CFormatDescriptorManager() : CDescriptorManager(20, 10)
{
    default_ = Acquire(CFormatDescriptor());
}

CFormatDescriptorManager::~CFormatDescriptorManager()
{
    Release(default_);
}

CFontDescriptorManager& FontPool()
{
    static CFontDescriptorManager pool;
    return pool;
}

CFormatDescriptorManager& FormatPool()
{
    // Calling FontPool first finishes constructing the font pool before this one, so the font pool
    // is destroyed after it.
    FontPool();
    static CFormatDescriptorManager pool;
    return pool;
}

} // namespace gridengine
