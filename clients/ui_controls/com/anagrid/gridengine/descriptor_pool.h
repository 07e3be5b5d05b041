// Process-wide pools of descriptors: equal descriptors are kept once, shared by reference
// count and named by a stable 16-bit handle. Handles are checked: 0, a freed handle or one
// never given out reads as the pool's default descriptor and is not counted.
#pragma once

#include "descriptors.h"

#include <vector>

namespace gridengine
{

// Handle k names slot k-1, which holds the entry index plus one (0: free).
class CArrayIndexMapper
{
  public:
    // Handles are 16-bit: at most 65,535 of them (fewer when a smaller limit is given).
    CArrayIndexMapper(size_t capacity, size_t step, size_t maxHandles = 65535);
    // -1 for a handle that names no entry.
    int IndexOf(DescriptorHandle handle) const;
    // Makes room for an entry inserted at `index` and gives it the lowest free handle; 0
    // when no handle is left (65,535 in use) or the table cannot grow.
    DescriptorHandle AllocHandle(size_t index);
    // The entry at the handle's index was removed.
    void FreeHandle(DescriptorHandle handle);
    // The handle's entry moves to `index` (indexes at or above it move up first).
    void Rebind(DescriptorHandle handle, size_t index);

  private:
    std::vector<uint32_t> slots_;
    size_t step_;
    size_t maxHandles_;
};

class CDescriptorManager
{
  public:
    CDescriptorManager(size_t capacity, size_t step);
    virtual ~CDescriptorManager();
    CDescriptorManager(const CDescriptorManager&) = delete;
    CDescriptorManager& operator=(const CDescriptorManager&) = delete;

    // The handle of an equal entry, counted once more, or of a new copy of the value; 0
    // when memory or handles run out (nothing changes).
    DescriptorHandle Acquire(const CDescriptor& value);
    DescriptorHandle AddRef(DescriptorHandle handle);
    // At count zero the entry goes and its handle is free again.
    void Release(DescriptorHandle handle);
    // The descriptor (no reference taken); the default one for a handle that names none.
    const CDescriptor& Get(DescriptorHandle handle) const;
    // Copy on write: the handle itself when the value is already its descriptor, otherwise
    // the handle is released and Acquire(value) returned. In place, the shared descriptor
    // changes for every holder (0 when another entry already equals the value).
    // A failed Acquire gives 0 and keeps the handle's reference.
    DescriptorHandle ReplaceValue(DescriptorHandle handle, const CDescriptor& value, bool inPlace);

    bool IsValid(DescriptorHandle handle) const { return mapper_.IndexOf(handle) >= 0; }
    size_t Count() const { return entries_.size(); }
    uint32_t RefCount(DescriptorHandle handle) const; // 0 for a handle that names none
    DescriptorHandle DefaultHandle() const { return default_; }

  protected:
    DescriptorHandle default_ = 0;

  private:
    struct Entry {
        CDescriptor* descriptor;
        DescriptorHandle handle;
        uint32_t count;
    };
    // Found: true and its index; else false and the insertion point.
    bool Find(const CDescriptor& value, size_t& index) const;

    std::vector<Entry> entries_;
    size_t step_;
    CArrayIndexMapper mapper_;
};

class CFontDescriptorManager : public CDescriptorManager
{
  public:
    CFontDescriptorManager();
    ~CFontDescriptorManager() override;
    const CFontDescriptor& GetFont(DescriptorHandle handle) const
    {
        return static_cast<const CFontDescriptor&>(Get(handle));
    }
};

class CFormatDescriptorManager : public CDescriptorManager
{
  public:
    CFormatDescriptorManager();
    ~CFormatDescriptorManager() override;
    const CFormatDescriptor& GetFormat(DescriptorHandle handle) const
    {
        return static_cast<const CFormatDescriptor&>(Get(handle));
    }
};

// The two pools of the process; the font pool is made first, as the format pool's
// default descriptor holds a font.
CFontDescriptorManager& FontPool();
CFormatDescriptorManager& FormatPool();

} // namespace gridengine
