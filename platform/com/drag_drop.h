// Drag and drop between windows of this process: the target a window registers, the source
// that decides when a drag ends, the effects they agree on, and an external lock that keeps
// an object alive while a window shows it.
#pragma once

#include "com/data_transfer.h"
#include "com/ole.h"

constexpr DWORD DROPEFFECT_NONE = 0;
constexpr DWORD DROPEFFECT_COPY = 1;
constexpr DWORD DROPEFFECT_MOVE = 2;
constexpr DWORD DROPEFFECT_LINK = 4;
constexpr DWORD DROPEFFECT_SCROLL = 0x80000000u;

constexpr HRESULT DRAGDROP_S_DROP = 0x00040100;
constexpr HRESULT DRAGDROP_S_CANCEL = 0x00040101;
constexpr HRESULT DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102;
constexpr HRESULT DRAGDROP_E_NOTREGISTERED = MakeHResult(0x80040100u);
constexpr HRESULT DRAGDROP_E_ALREADYREGISTERED = MakeHResult(0x80040101u);
constexpr HRESULT DRAGDROP_E_INVALIDHWND = MakeHResult(0x80040102u);

// Points are in screen coordinates; `effect` comes in as what the source allows and goes
// out as what the target would do.
struct IDropTarget : IUnknown {
    static constexpr IID iid = com::Guid("00000122-0000-0000-C000-000000000046");
    virtual HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) = 0;
    virtual HRESULT DragOver(DWORD keyState, POINTL point, DWORD* effect) = 0;
    virtual HRESULT DragLeave() = 0;
    virtual HRESULT Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) = 0;
};

struct IDropSource : IUnknown {
    static constexpr IID iid = com::Guid("00000121-0000-0000-C000-000000000046");
    // S_OK to go on, DRAGDROP_S_DROP or DRAGDROP_S_CANCEL to end the drag.
    virtual HRESULT QueryContinueDrag(BOOL escapePressed, DWORD keyState) = 0;
    virtual HRESULT GiveFeedback(DWORD effect) = 0;
};

extern "C" {
// Locking keeps the object alive for the process: each lock holds one reference and each
// unlock drops one (in one process nothing else holds the object for its callers, so the
// last-unlock flag changes nothing). Unlocking an object that holds no lock: E_INVALIDARG.
HRESULT CoLockObjectExternal(IUnknown* object, BOOL lock, BOOL lastUnlockReleases);
}
