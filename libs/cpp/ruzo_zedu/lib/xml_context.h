// The serialisation context of this library: one per load or save, it keeps the objects
// registered by id and the version of the document, and asks the writers to leave out empty
// texts. Objects are written whole, except those planned as shared before a save: each of
// them is written once, with an id, and referred to by that id wherever it comes again. A module that offers XML
// persistence registers its class in process before it first creates one, so that
// CoCreateInstance finds it.
#pragma once

#include "xml_interfaces.h"

#include "com/ptr.h"

#include <vector>

namespace _xml_util
{
// A new context answering ISerializationContext.
HRESULT CreateBuiltinSerializationContext(REFIID iid, void** context);
// Plans the objects held in more than one place of what `context` is to save; a context of
// another implementation is left as it is (it writes them whole).
void PlanSharedObjects(IUnknown* context, const std::vector<CComPtr<IUnknown>>& shared);
// Registers CLSID_SerializationContext in process once, for as long as the module lives.
// Not to be called while a class is being loaded (the runtime then holds its tables).
HRESULT EnsureSerializationContextClass();
} // namespace _xml_util
