// The drawing engine as a COM object for automation clients: its record cursor, reached late
// bound by the dispatch ids the drawing control has always had. A client that transforms an
// entity (the entity transform server) gets this object as its `aGrvocx`. The object works on
// the engine it was made for; the engine must outlive it.
#pragma once

#include "grvocx/grvocx.h"

#include <com/dispatch.h>

namespace grvocx
{

namespace dispid
{
inline constexpr DISPID Found = 38;
inline constexpr DISPID GetEntityId = 43;
inline constexpr DISPID NextRecord = 102;
inline constexpr DISPID SeekEntity = 103;
inline constexpr DISPID GetField = 105;
inline constexpr DISPID SetField = 106;
inline constexpr DISPID EndOfRecords = 108;
} // namespace dispid

// The record members of the engine's dispatch interface. Found and EndOfRecords answer 1
// for true and 0 for false.
struct IGrvocxRecords : IDispatch {
    static constexpr IID iid = com::Guid("{7D0B52A1-3C4E-4F61-9A2B-5E8C1D7F3A01}");
    virtual HRESULT SeekEntity(BSTR key) = 0;
    virtual HRESULT NextRecord(LONG steps) = 0;
    virtual HRESULT EndOfRecords(LONG* atEnd) = 0;
    virtual HRESULT Found(LONG* found) = 0;
    virtual HRESULT GetEntityId(BSTR* id) = 0;
    virtual HRESULT GetField(BSTR name, BSTR* value) = 0;
    virtual HRESULT SetField(BSTR name, BSTR value) = 0;
};

// The member table, for tests that check the dispatch ids.
const com::dispatch::InterfaceTable& GrvocxRecordsTable();

// A new dispatch object on the engine (one reference for the caller).
HRESULT CreateGrvocxDispatch(Grvocx& engine, IDispatch** result);

} // namespace grvocx
