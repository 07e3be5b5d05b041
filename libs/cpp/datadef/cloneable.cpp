/*
 * Tells whether two interface pointers belong to one object by comparing their IUnknown pointers.
 */
#include "cloneable.h"

namespace datadef
{

bool SameObject(IUnknown* a, IUnknown* b)
{
    if (!a || !b)
        return a == b;
    CComPtr<IUnknown> x, y;
    if (FAILED(a->QueryInterface(IUnknown::iid, x.out())) || FAILED(b->QueryInterface(IUnknown::iid, y.out())))
        return false;
    return x.get() == y.get();
}

} // namespace datadef
