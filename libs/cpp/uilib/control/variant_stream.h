#pragma once
// VARIANTs written to and read from streams, as controls save their properties: the 16-bit
// type, then the value (numbers little-endian at their size; text as its byte count with
// the terminator, then UTF-16; an object as its class id and what it saves of itself
// through IPersistStream or IPersistStreamInit; a null object as the zero class id).
//
// The stream is a client's object: its Read and Write run the client's code, so every
// function here is handed the guard of the call out it runs in (call_out.h).
#include "com/ole.h"
#include "uilib/control/call_out.h"

namespace uilib
{

HRESULT WriteVariantToStream(const CallOut& call, IStream* stream, const VARIANT& value);
// How deep objects may lie inside objects in one stream: far more than any control saves,
// far less than what overflows the stack.
constexpr int kMaxObjectNesting = 32;

// Reads one value into `value` (cleared first). Objects are made by class id (the font
// object here, other classes through the runtime) and load themselves. Text longer than
// what is left in the stream, an unknown type, a short stream or objects nested deeper than
// kMaxObjectNesting fail, leaving `value` empty.
HRESULT ReadVariantFromStream(const CallOut& call, IStream* stream, VARIANT* value);

// Exact reads and writes of fixed-size values.
HRESULT ReadExact(const CallOut& call, IStream* stream, void* buffer, ULONG count);
HRESULT WriteExact(const CallOut& call, IStream* stream, const void* buffer, ULONG count);

} // namespace uilib
