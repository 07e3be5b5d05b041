// The in-process handshake of the descriptor objects. A client hands the grid control (or a
// format object) a font or format object through its interface; to reach the descriptor
// behind it, the receiver calls ZZZ with this process's id and gets the object's number in
// this process's table, never an address: an address does not fit the interface's 32-bit
// integer. A number from another implementation or process names nothing here and fails.
#pragma once

#include "com/types.h"

#include <typeinfo>

namespace gridcontrol
{

LONG CurrentProcessId();

// An object's entry in the table while the object lives. Numbers are not reused within a
// process, so a number kept past its object's end finds nothing.
class HandshakeEntry
{
  public:
    HandshakeEntry(void* object, const std::type_info& type);
    ~HandshakeEntry();
    HandshakeEntry(const HandshakeEntry&) = delete;
    HandshakeEntry& operator=(const HandshakeEntry&) = delete;
    LONG Number() const { return number_; }

  private:
    LONG number_;
};

// The object of that number and type, or null.
void* FindHandshakeObject(LONG number, const std::type_info& type);

// The implementation behind an interface that answers ZZZ: the handshake's own failure
// (E_FAIL from another process), E_FAIL for a number this table does not know, or S_OK.
template <class T, class I> HRESULT ImplementationOf(I* object, T** implementation)
{
    *implementation = nullptr;
    LONG number = 0;
    if (const HRESULT hr = object->ZZZ(&number, CurrentProcessId()); FAILED(hr))
        return hr;
    *implementation = static_cast<T*>(FindHandshakeObject(number, typeid(T)));
    return *implementation ? S_OK : E_FAIL;
}

} // namespace gridcontrol
