/*
 * Implements the pointer arrays and the archive exchange of the object root. CSObArray keeps a
 * heap block of pointers with a size and a capacity. SetSize is the one place the block is grown
 * or freed, and Append, the load and DeleteLoadedElements all go through it. A load fills a
 * separate array and swaps it in only when every element was read, and DeleteLoaded frees the
 * partial results. NotifyDependants walks the dependants array while the objects it calls may
 * shrink that array.
 */
#include "cs_object.h"

#include "cs_archive.h"
#include "cs_error.h"

#include <algorithm>
#include <cstring>
#include <new>

// The third argument is each class's factory lambda; the three classes registered with nullptr
// have none.
CS_IMPLEMENT_CLASS(CSObject, CObject, nullptr)
CS_IMPLEMENT_CLASS(CSObArray, CSObject, [] { return static_cast<CObject*>(new CSObArray); })
CS_IMPLEMENT_CLASS(CSObjectArray, CSObArray, [] { return static_cast<CObject*>(new CSObjectArray); })
CS_IMPLEMENT_CLASS(CSObjectList, CSObjectArray, [] { return static_cast<CObject*>(new CSObjectList); })
CS_IMPLEMENT_CLASS(CSDLLArray, CSObArray, nullptr)
CS_IMPLEMENT_CLASS(CSObjectWithDependencies, CSObject, nullptr)

void CSObject::Serialize(CArchive& archive)
{
    cs::RaiseCode(SerializeToArchive(archive));
}

CSObArray::~CSObArray()
{
    delete[] data_;
}

bool CSObArray::SetSize(int32_t newSize, int32_t growBy)
{
    if (newSize < 0)
        return false;
    if (growBy != -1)
        growBy_ = growBy;
    if (newSize == 0) {
        // Zero frees the whole block; any other shrink keeps the block and its capacity.
        delete[] std::exchange(data_, nullptr);
        size_ = capacity_ = 0;
        return true;
    }
    if (!data_) {
        data_ = new (std::nothrow) CSObject*[size_t(newSize)]();
        if (!data_)
            return false;
        capacity_ = newSize;
    } else if (newSize > capacity_) {
        // Example with automatic steps: growing from size 100 in a block of 100 to 101 takes step
        // clamp(12, 4, 1024) = 12, so the new block holds 112. A request beyond capacity plus step
        // gets exactly what it asks. The int64 sum keeps capacity_ + step from overflowing.
        const int32_t step = growBy_ != 0 ? growBy_ : std::clamp(size_ / 8, 4, 1024);
        const int32_t capacity =
            std::max(int32_t(std::min<int64_t>(int64_t(capacity_) + step, INT32_MAX)), newSize);
        CSObject** grown = new (std::nothrow) CSObject*[size_t(capacity)]();
        if (!grown)
            return false;
        // The old block is replaced only after the new one exists, so a failed allocation leaves
        // the array unchanged.
        std::copy(data_, data_ + size_, grown);
        delete[] std::exchange(data_, grown);
        capacity_ = capacity;
    } else if (newSize > size_) {
        // Slots between the old size and the new one may still hold pointers left by an earlier
        // shrink. They are cleared so that growth always shows null elements.
        std::fill(data_ + size_, data_ + newSize, nullptr);
    }
    size_ = newSize;
    return true;
}

bool CSObArray::Append(CSObject* object)
{
    // Testing INT32_MAX first keeps size_ + 1 from overflowing.
    if (size_ == INT32_MAX || !SetSize(size_ + 1))
        return false;
    data_[size_ - 1] = object;
    return true;
}

void CSObArray::RemoveAt(int32_t index)
{
    if (index < 0 || index >= size_)
        return;
    std::copy(data_ + index + 1, data_ + size_, data_ + index);
    --size_;
}

int32_t CSObArray::FindPointer(const CSObject* object) const
{
    for (int32_t i = 0; i < size_; ++i)
        if (data_[i] == object)
            return i;
    return -1;
}

void CSObArray::RemoveAndDelete(int32_t index)
{
    if (index < 0 || index >= size_ || !data_[index])
        return;
    CSObject* object = data_[index];
    // The element is removed before it is deleted, so the array never holds a deleted pointer.
    RemoveAt(index);
    delete object;
}

int32_t CSObArray::RemovePointer(CSObject* object, bool deleteIt)
{
    const int32_t index = FindPointer(object);
    if (index < 0)
        return -1;
    RemoveAt(index);
    if (deleteIt)
        delete object;
    return index;
}

cs::Code CSObArray::SerializeToArchive(CArchive& archive)
{
    if (archive.IsStoring()) {
        if (const cs::Code code = cs::WriteDWord(archive, DWORD(size_)))
            return code;
        for (int32_t i = 0; i < size_; ++i)
            if (const cs::Code code = cs::WriteObject(archive, data_[i]))
                return code;
        return cs::Success;
    }
    DWORD count = 0;
    if (const cs::Code code = cs::ReadDWord(archive, count))
        return code;
    // Each object takes at least its class name's count: a larger count is damage, and
    // is refused before anything is allocated.
    ULONGLONG left = 0;
    // BytesLeft runs under Guarded, so an archive exception becomes a code instead of escaping.
    if (const cs::Code code = cs::Guarded([&] {
            left = archive.BytesLeft();
            return cs::Success;
        }))
        return code;
    // Example: a count of 1000 with 3000 bytes left needs at least 4000 bytes and is refused as
    // end of file.
    if (count > INT32_MAX || ULONGLONG(count) * 4 > left)
        return cs::ErrorFromException(CArchiveException(CArchiveException::endOfFile));
    // Elements are read into a separate array, so this one stays untouched until the whole load
    // succeeds.
    CSObArray read;
    if (!read.SetSize(int32_t(count)))
        return cs::ErrorFromException(CMemoryException());
    for (int32_t i = 0; i < int32_t(count); ++i) {
        CObject* object = nullptr;
        if (const cs::Code code = cs::ReadObject(archive, object, &CSObject::classCSObject)) {
            // Shrinking to i keeps only the elements read before the failure for
            // DeleteLoadedElements to free.
            read.SetSize(i);
            DeleteLoadedElements(read);
            return code;
        }
        read.data_[i] = static_cast<CSObject*>(object);
    }
    // The previous elements leave with `read`, whose destructor frees only the pointer block and
    // not the objects.
    SwapElements(read);
    return cs::Success;
}

void CSObArray::SwapElements(CSObArray& other) noexcept
{
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
}

void DeleteLoaded(CSObject* object)
{
    // An array that owns its elements is deleted without its elements being walked here. A
    // non-owning array has its loaded elements deleted first, depth first.
    if (auto* array = dynamic_cast<CSObArray*>(object); array && !array->OwnsElements())
        DeleteLoadedElements(*array);
    delete object;
}

void DeleteLoadedElements(CSObArray& array)
{
    for (int32_t i = array.GetSize() - 1; i >= 0; --i)
        DeleteLoaded(array.GetAt(i));
    array.SetSize(0);
}

void CSObjectArray::DeleteAll()
{
    for (int32_t i = GetSize() - 1; i >= 0; --i)
        delete GetAt(i);
    SetSize(0);
}

void CSObjectWithDependencies::NotifyDependants(uint16_t event, intptr_t extra)
{
    // After each call the next index is below the one just told and within the current size, so
    // removals during a notification never index past the end. Example: with [A, B, C], if C
    // removes itself while it is told, the size drops to 2 and B at index 1 is told next.
    int32_t n = dependants.GetSize();
    while (n > 0) {
        const int32_t index = n - 1;
        if (CSObject* dependant = dependants.GetAt(index))
            dependant->ReceiveNotification(this, event, extra);
        if (index == 0)
            break;
        n = std::min(dependants.GetSize(), index);
    }
}
