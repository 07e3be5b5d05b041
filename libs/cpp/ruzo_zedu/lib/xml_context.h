// The serialisation context of this library: one per load or save, it keeps the objects
// registered by id and the version of the document, writes objects whole (no ids, no
// shared content) and asks the writers to leave out empty texts. A module that offers XML
// persistence registers its class in process, so that CoCreateInstance finds it.
#pragma once

#include "xml_interfaces.h"

namespace _xml_util
{
// A new context answering ISerializationContext.
HRESULT CreateBuiltinSerializationContext(REFIID iid, void** context);
// In-process registration of CLSID_SerializationContext; the cookie revokes it.
HRESULT RegisterSerializationContextClass(DWORD* cookie);
} // namespace _xml_util
