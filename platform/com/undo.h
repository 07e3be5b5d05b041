// OLE undo: units that know how to undo one step, parent units that group them, and the
// manager that keeps the undo and redo stacks. A container offers its manager to controls
// as the service SID_SOleUndoManager.
#pragma once

#include "com/interfaces.h"

struct IOleUndoManager;

struct IOleUndoUnit : IUnknown {
    static constexpr IID iid = com::Guid("894AD3B0-EF97-11CE-9BC9-00AA00608E01");
    // Undoes the step; a unit that can redo it adds its redo unit to the manager.
    virtual HRESULT Do(IOleUndoManager* manager) = 0;
    virtual HRESULT GetDescription(BSTR* description) = 0;
    virtual HRESULT GetUnitType(CLSID* clsid, LONG* id) = 0;
    // Another unit was added after this one.
    virtual HRESULT OnNextAdd() = 0;
};

// Parent states.
constexpr DWORD UAS_NORMAL = 0;
constexpr DWORD UAS_BLOCKED = 1;
constexpr DWORD UAS_NOPARENTENABLE = 2;
constexpr DWORD UAS_MASK = 3;

struct IOleParentUndoUnit : IOleUndoUnit {
    static constexpr IID iid = com::Guid("A1FAF330-EF97-11CE-9BC9-00AA00608E01");
    virtual HRESULT Open(IOleParentUndoUnit* parent) = 0;
    virtual HRESULT Close(IOleParentUndoUnit* parent, BOOL commit) = 0;
    virtual HRESULT Add(IOleUndoUnit* unit) = 0;
    virtual HRESULT FindUnit(IOleUndoUnit* unit) = 0;
    virtual HRESULT GetParentState(DWORD* state) = 0;
};

struct IEnumOleUndoUnits : IUnknown {
    static constexpr IID iid = com::Guid("B3E7C340-EF97-11CE-9BC9-00AA00608E01");
    using Item = IOleUndoUnit*;
    virtual HRESULT Next(ULONG count, IOleUndoUnit** units, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumOleUndoUnits** copy) = 0;
};

struct IOleUndoManager : IUnknown {
    static constexpr IID iid = com::Guid("D001F200-EF97-11CE-9BC9-00AA00608E01");
    virtual HRESULT Open(IOleParentUndoUnit* parent) = 0;
    virtual HRESULT Close(IOleParentUndoUnit* parent, BOOL commit) = 0;
    virtual HRESULT Add(IOleUndoUnit* unit) = 0;
    virtual HRESULT GetOpenParentState(DWORD* state) = 0;
    virtual HRESULT DiscardFrom(IOleUndoUnit* unit) = 0;
    virtual HRESULT UndoTo(IOleUndoUnit* unit) = 0;
    virtual HRESULT RedoTo(IOleUndoUnit* unit) = 0;
    // Most recent first.
    virtual HRESULT EnumUndoable(IEnumOleUndoUnits** units) = 0;
    virtual HRESULT EnumRedoable(IEnumOleUndoUnits** units) = 0;
    virtual HRESULT GetLastUndoDescription(BSTR* description) = 0;
    virtual HRESULT GetLastRedoDescription(BSTR* description) = 0;
    virtual HRESULT Enable(BOOL enable) = 0;
};

// The service id under which a container offers its undo manager.
inline constexpr GUID SID_SOleUndoManager = com::Guid("D001F200-EF97-11CE-9BC9-00AA00608E01");

extern "C" {
// A new, empty and enabled undo manager of ours, for a container to offer.
HRESULT CreateOleUndoManager(IOleUndoManager** manager);
}
