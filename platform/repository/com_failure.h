// How the repository's COM methods fail: the thread's error information gets a text for
// people (never a password) and the method returns the HRESULT of the failure.
#pragma once

#include "repository/store/store_error.h"

#include "com/interfaces.h"

#include <new>
#include <string>

namespace repository
{

HRESULT Fail(HRESULT hr, const std::string& description);
HRESULT HresultOf(Failure failure);

// Runs a method's body: a StoreError becomes its HRESULT with its message, running out of
// memory E_OUTOFMEMORY, anything else E_UNEXPECTED.
template <class F> HRESULT Guarded(F&& body)
{
    try {
        return body();
    } catch (const StoreError& error) {
        return Fail(HresultOf(error.failure()), error.what());
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

} // namespace repository
