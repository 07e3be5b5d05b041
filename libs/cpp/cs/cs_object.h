// The root of the library's classes and its pointer arrays.
//
// CSObject adds to the framework object: identity comparison, exchange with an archive
// that answers a CS code instead of throwing, writing to a record writer, and a
// notification from objects it depends on. The arrays hold pointers they never own,
// except CSObjectArray::DeleteAll, which deletes the elements on request.
#pragma once

#include "cs/framework/archive.h"
#include "cs_codes.h"

#include <cstdint>

class CSRecordArchive;

class CSObject : public CObject
{
    CS_DECLARE_CLASS(CSObject)
  public:
    // Runs SerializeToArchive; a failure is thrown (cs::RaiseCode), so that no object that
    // holds this one takes a refused part for a read one.
    void Serialize(CArchive& archive) override;
    virtual void ReceiveNotification(CSObject* sender, uint16_t event, intptr_t extra) {}
    // Reserved: every class of the library answers false.
    virtual bool IsReserved() const { return false; }
    virtual bool IsEqual(const CSObject* other) const { return other == this; }
    virtual cs::Code SerializeToArchive(CArchive& archive) { return cs::Success; }
    virtual cs::Code WriteRecord(CSRecordArchive& writer) { return cs::Success; }
};

class CSObArray : public CSObject
{
    CS_DECLARE_CLASS(CSObArray)
  public:
    CSObArray() = default;
    ~CSObArray() override;

    int32_t GetSize() const { return size_; }
    int32_t Capacity() const { return capacity_; }
    int32_t GrowBy() const { return growBy_; }
    CSObject* GetAt(int32_t index) const { return data_[index]; }
    void SetAt(int32_t index, CSObject* object) { data_[index] = object; }

    // `growBy` -1 keeps the step; 0 is automatic (an eighth of the size, 4 to 1024).
    // False when memory runs out (the array is then unchanged).
    bool SetSize(int32_t newSize, int32_t growBy = -1);
    bool Append(CSObject* object);
    // Later elements move down; the element is not deleted.
    void RemoveAt(int32_t index);
    int32_t FindPointer(const CSObject* object) const;
    // A non-null element is removed and deleted; a null one stays.
    void RemoveAndDelete(int32_t index);
    // -1 when absent; otherwise the index it had (first occurrence), deleted on request.
    int32_t RemovePointer(CSObject* object, bool deleteIt);

    // Count, then each element by the archive's object format. A load takes the elements
    // read only when all of them were read: a refused one leaves the array as it was and
    // deletes what it read (DeleteLoaded).
    cs::Code SerializeToArchive(CArchive& archive) override;
    // Exchanges the elements (and their block) with `other`; the growth steps stay.
    void SwapElements(CSObArray& other) noexcept;
    // Arrays that delete their elements when they go (the font cache's).
    virtual bool OwnsElements() const { return false; }

  private:
    CSObject** data_ = nullptr;
    int32_t size_ = 0;
    int32_t capacity_ = 0;
    int32_t growBy_ = 0;
};

// Deletes an object that a load made, with every object that load made below it: the
// elements of an array read from an archive belong to no one else, though the array does
// not own them.
void DeleteLoaded(CSObject* object);
// The same for each element of an array a load filled; the array is left empty.
void DeleteLoadedElements(CSObArray& array);

class CSObjectArray : public CSObArray
{
    CS_DECLARE_CLASS(CSObjectArray)
  public:
    // Deletes every non-null element, last first, then empties the array.
    void DeleteAll();
};

class CSObjectList : public CSObjectArray
{
    CS_DECLARE_CLASS(CSObjectList)
};

// A library the module loaded; asked to unload before it is deleted at exit.
class CSLoadedLibrary : public CSObject
{
  public:
    virtual void Unload() {}
};

class CSDLLArray : public CSObArray
{
    CS_DECLARE_CLASS(CSDLLArray)
};

class CSObjectWithDependencies : public CSObject
{
    CS_DECLARE_CLASS(CSObjectWithDependencies)
  public:
    // Not owned.
    bool AddDependant(CSObject* object) { return dependants.Append(object); }
    void RemoveDependant(CSObject* object) { dependants.RemovePointer(object, false); }
    // Last to first; a dependant may remove itself or others while it is told.
    void NotifyDependants(uint16_t event, intptr_t extra);

    CSObjectList dependants;
};
