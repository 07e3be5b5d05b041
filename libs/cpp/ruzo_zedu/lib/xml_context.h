// The serialisation context of this library: one per load or save, it keeps the objects
// registered by id and the version of the document, writes objects whole (no ids, no
// shared content) and asks the writers to leave out empty texts. A module that offers XML
// persistence registers its class in process before it first creates one, so that
// CoCreateInstance finds it.
#pragma once

#include "xml_interfaces.h"

namespace _xml_util
{
// A new context answering ISerializationContext.
HRESULT CreateBuiltinSerializationContext(REFIID iid, void** context);
// Registers CLSID_SerializationContext in process once, for as long as the module lives.
// Not to be called while a class is being loaded (the runtime then holds its tables).
HRESULT EnsureSerializationContextClass();
} // namespace _xml_util
