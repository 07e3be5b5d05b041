// An object shared by reference count: it starts with one reference (its creator's) and is
// deleted when the last one is released. Cell hooks and shared bitmaps are such objects.
#pragma once

#include <cstdint>
#include <type_traits>

namespace gridengine
{

class CReferenceObject
{
  public:
    CReferenceObject() = default;
    CReferenceObject(const CReferenceObject&) = delete;
    CReferenceObject& operator=(const CReferenceObject&) = delete;

    void AddRef() { ++refs_; }
    void Release()
    {
        if (--refs_ == 0)
            delete this;
    }

  protected:
    virtual ~CReferenceObject() = default;

  private:
    // Wide enough for one picture shown in every cell of a large grid: each cell's hook
    // holds its own reference.
    uint32_t refs_ = 1;
};

// Moves a counted reference: takes one on `next` first (it may be the one held), lets the
// held one go, and holds `next`.
template <class T> void ReplaceReference(T*& held, std::type_identity_t<T>* next)
{
    if (next)
        next->AddRef();
    if (held)
        held->Release();
    held = next;
}

} // namespace gridengine
