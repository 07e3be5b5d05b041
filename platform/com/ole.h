// The compound-object contract: streams and storages, persistence, and the interfaces by
// which a control and its container speak (site, in-place activation, view, ambient and
// property notifications, services). Abstract classes in slot order, like interfaces.h.
#pragma once

#include "com/data_transfer.h"
#include "com/font.h"
#include "com/interfaces.h"

// Windows are 32-bit handles of the window table of the window layer, like fonts and
// device contexts; 0 is no window.
using HWND = uint32_t;
using HMENU = uint32_t;
using HACCEL = uint32_t;
using HPALETTE = uint32_t;
using OLE_COLOR = DWORD;

// Four LONG edges in left, top, right, bottom order. Pointers to it cross interfaces as positions,
// clips, borders and drawing bounds, so the field order is part of the binary layout and must not
// change.
struct RECTL {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
// A width and a height. SetExtent, GetExtent and the content-extent methods pass it by pointer;
// IOleInPlaceSite::Scroll takes it by value.
struct SIZEL {
    LONG cx;
    LONG cy;
};
// A point in LONG coordinates. IViewObjectEx::QueryHitPoint takes it by value, MSG keeps one as
// pt, and IOleControlSite::TransformCoords takes one by pointer.
struct POINTL {
    LONG x;
    LONG y;
};
// A 64-bit time split into two DWORDs, low half first. STATSTG carries three of them, and
// IStorage::SetElementTimes takes three by pointer.
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
// Only the 64-bit member is declared, so code reads and writes QuadPart alone. Seek's move uses
// this signed form so that it can go backwards from its origin.
union LARGE_INTEGER {
    LONGLONG QuadPart;
};
// The unsigned form, used for sizes, positions, counts and offsets, none of which can be negative.
union ULARGE_INTEGER {
    ULONGLONG QuadPart;
};

// Stream and storage modes.
constexpr DWORD STGM_READ = 0x0;
// READ, FAILIFTHERE and DIRECT are zero: they are what a mode means when the matching bit is
// absent, so `mode & STGM_READ` is always false. READ, WRITE and READWRITE are values, not
// separate bits, so an access mode is told by comparing the value, not by testing one bit.
constexpr DWORD STGM_WRITE = 0x1;
constexpr DWORD STGM_READWRITE = 0x2;
constexpr DWORD STGM_SHARE_EXCLUSIVE = 0x10;
constexpr DWORD STGM_CREATE = 0x1000;
constexpr DWORD STGM_FAILIFTHERE = 0x0;
constexpr DWORD STGM_DIRECT = 0x0;
constexpr DWORD STGM_TRANSACTED = 0x10000;

// Origins for IStream::Seek: the move is counted from the start, from the current position or from
// the end.
constexpr DWORD STREAM_SEEK_SET = 0;
constexpr DWORD STREAM_SEEK_CUR = 1;
constexpr DWORD STREAM_SEEK_END = 2;

// Values of STATSTG::type, telling a storage from a stream.
constexpr DWORD STGTY_STORAGE = 1;
constexpr DWORD STGTY_STREAM = 2;
// STATFLAG values go in the flags of both Stat methods; STGC_DEFAULT is the flags word of both
// Commit methods.
constexpr DWORD STATFLAG_DEFAULT = 0;
constexpr DWORD STATFLAG_NONAME = 1;
constexpr DWORD STGC_DEFAULT = 0;

constexpr HRESULT STG_E_INVALIDFUNCTION = MakeHResult(0x80030001u);
constexpr HRESULT STG_E_FILENOTFOUND = MakeHResult(0x80030002u);
constexpr HRESULT STG_E_PATHNOTFOUND = MakeHResult(0x80030003u);
constexpr HRESULT STG_E_ACCESSDENIED = MakeHResult(0x80030005u);
constexpr HRESULT STG_E_LOCKVIOLATION = MakeHResult(0x80030021u);
constexpr HRESULT STG_E_INVALIDPOINTER = MakeHResult(0x80030009u);
constexpr HRESULT STG_E_INSUFFICIENTMEMORY = MakeHResult(0x80030008u);
constexpr HRESULT STG_E_WRITEFAULT = MakeHResult(0x8003001Du);
constexpr HRESULT STG_E_READFAULT = MakeHResult(0x8003001Eu);
constexpr HRESULT STG_E_FILEALREADYEXISTS = MakeHResult(0x80030050u);
constexpr HRESULT STG_E_INVALIDPARAMETER = MakeHResult(0x80030057u);
constexpr HRESULT STG_E_INVALIDFLAG = MakeHResult(0x800300FFu);
constexpr HRESULT STG_E_INVALIDHEADER = MakeHResult(0x800300FBu);
constexpr HRESULT STG_E_INVALIDNAME = MakeHResult(0x800300FCu);
constexpr HRESULT STG_E_DOCFILECORRUPT = MakeHResult(0x80030109u);
constexpr HRESULT STG_E_SEEKERROR = MakeHResult(0x80030019u);
constexpr HRESULT STG_E_REVERTED = MakeHResult(0x80030102u);

// Filled by Stat and handed out by IEnumSTATSTG::Next for each element. type holds one STGTY
// value, cbSize an unsigned 64-bit size, grfMode STGM bits, and clsid the class that
// IStorage::SetClass records.
struct STATSTG {
    LPOLESTR pwcsName; // task memory, null with STATFLAG_NONAME
    DWORD type;
    ULARGE_INTEGER cbSize;
    FILETIME mtime;
    FILETIME ctime;
    FILETIME atime;
    DWORD grfMode;
    DWORD grfLocksSupported;
    CLSID clsid;
    DWORD grfStateBits;
    DWORD reserved;
};

struct ISequentialStream : IUnknown {
    // Methods stay in slot order: moving or inserting one shifts every later slot and breaks any
    // caller built against the current layout.
    static constexpr IID iid = com::Guid("0C733A30-2A1C-11CE-ADE5-00AA0044773D");
    // Read and Write each report through their last argument how many bytes they moved, which can
    // be fewer than count.
    virtual HRESULT Read(void* buffer, ULONG count, ULONG* read) = 0;
    virtual HRESULT Write(const void* buffer, ULONG count, ULONG* written) = 0;
};

// Because IStream derives from ISequentialStream, Read and Write keep the slots right after
// IUnknown's, and Seek is the first of IStream's own. CopyTo reports bytes read and bytes written
// separately.
struct IStream : ISequentialStream {
    static constexpr IID iid = com::Guid("0000000C-0000-0000-C000-000000000046");
    virtual HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) = 0;
    virtual HRESULT SetSize(ULARGE_INTEGER size) = 0;
    virtual HRESULT CopyTo(IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read,
                           ULARGE_INTEGER* written) = 0;
    virtual HRESULT Commit(DWORD flags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type) = 0;
    virtual HRESULT UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type) = 0;
    virtual HRESULT Stat(STATSTG* stat, DWORD flags) = 0;
    virtual HRESULT Clone(IStream** copy) = 0;
};

// Item names the element type that Next fills, up to count at a time, with the number filled
// reported through fetched.
struct IEnumSTATSTG : IUnknown {
    static constexpr IID iid = com::Guid("0000000D-0000-0000-C000-000000000046");
    using Item = STATSTG;
    virtual HRESULT Next(ULONG count, STATSTG* items, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumSTATSTG** copy) = 0;
};

// Elements are named by LPCOLESTR. Several methods take reserved or exclusion arguments as untyped
// pointers, and CopyTo's exclude array holds excludeCount IIDs.
struct IStorage : IUnknown {
    static constexpr IID iid = com::Guid("0000000B-0000-0000-C000-000000000046");
    virtual HRESULT CreateStream(LPCOLESTR name, DWORD mode, DWORD reserved1, DWORD reserved2,
                                 IStream** stream) = 0;
    virtual HRESULT OpenStream(LPCOLESTR name, void* reserved1, DWORD mode, DWORD reserved2,
                               IStream** stream) = 0;
    virtual HRESULT CreateStorage(LPCOLESTR name, DWORD mode, DWORD reserved1, DWORD reserved2,
                                  IStorage** storage) = 0;
    virtual HRESULT OpenStorage(LPCOLESTR name, IStorage* priority, DWORD mode, void* exclude, DWORD reserved,
                                IStorage** storage) = 0;
    virtual HRESULT CopyTo(DWORD excludeCount, const IID* exclude, void* excludeNames, IStorage* target) = 0;
    virtual HRESULT MoveElementTo(LPCOLESTR name, IStorage* target, LPCOLESTR newName, DWORD flags) = 0;
    virtual HRESULT Commit(DWORD flags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT EnumElements(DWORD reserved1, void* reserved2, DWORD reserved3,
                                 IEnumSTATSTG** elements) = 0;
    virtual HRESULT DestroyElement(LPCOLESTR name) = 0;
    virtual HRESULT RenameElement(LPCOLESTR oldName, LPCOLESTR newName) = 0;
    virtual HRESULT SetElementTimes(LPCOLESTR name, const FILETIME* created, const FILETIME* accessed,
                                    const FILETIME* modified) = 0;
    virtual HRESULT SetClass(REFCLSID clsid) = 0;
    virtual HRESULT SetStateBits(DWORD bits, DWORD mask) = 0;
    virtual HRESULT Stat(STATSTG* stat, DWORD flags) = 0;
};

// Persistence.
struct IPersist : IUnknown {
    // Base of the three persistence interfaces, so each begins with GetClassID in the slot after
    // IUnknown's.
    static constexpr IID iid = com::Guid("0000010C-0000-0000-C000-000000000046");
    virtual HRESULT GetClassID(CLSID* clsid) = 0;
};

struct IPersistStream : IPersist {
    static constexpr IID iid = com::Guid("00000109-0000-0000-C000-000000000046");
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(IStream* stream) = 0;
    virtual HRESULT Save(IStream* stream, BOOL clearDirty) = 0;
    virtual HRESULT GetSizeMax(ULARGE_INTEGER* size) = 0;
};

// Not derived from IPersistStream: it repeats that interface's four methods in the same slots and
// adds InitNew last. Its own iid keeps the two apart when an object names its interfaces.
struct IPersistStreamInit : IPersist {
    static constexpr IID iid = com::Guid("7FD52380-4E07-101B-AE2D-08002B2EC713");
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(IStream* stream) = 0;
    virtual HRESULT Save(IStream* stream, BOOL clearDirty) = 0;
    virtual HRESULT GetSizeMax(ULARGE_INTEGER* size) = 0;
    virtual HRESULT InitNew() = 0;
};

// Persistence to a storage instead of a stream. Save's sameAsLoad flag tells whether the storage
// given is the one loaded from.
struct IPersistStorage : IPersist {
    static constexpr IID iid = com::Guid("0000010A-0000-0000-C000-000000000046");
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT InitNew(IStorage* storage) = 0;
    virtual HRESULT Load(IStorage* storage) = 0;
    virtual HRESULT Save(IStorage* storage, BOOL sameAsLoad) = 0;
    virtual HRESULT SaveCompleted(IStorage* storage) = 0;
    virtual HRESULT HandsOffStorage() = 0;
};

// Results of persistence and views.
constexpr HRESULT OLE_E_BLANK = MakeHResult(0x80040007u);
constexpr HRESULT OLE_E_NOT_INPLACEACTIVE = MakeHResult(0x80040010u);
constexpr HRESULT OLE_E_INVALIDRECT = MakeHResult(0x8004000Du);
constexpr HRESULT OLEOBJ_E_NOVERBS = MakeHResult(0x80040180u);
constexpr HRESULT OLEOBJ_S_INVALIDVERB = MakeHResult(0x00040180u);
constexpr HRESULT VIEW_E_DRAW = MakeHResult(0x80040140u);
constexpr HRESULT CTL_E_SETNOTSUPPORTED = MakeHResult(0x800A017Fu);

// Draw aspects and object status.
constexpr DWORD DVASPECT_THUMBNAIL = 2;
// DVASPECT values are single bits, so several can be joined in the aspects mask that
// IViewObject::SetAdvise takes.
constexpr DWORD DVASPECT_ICON = 4;
constexpr DWORD DVASPECT_DOCPRINT = 8;
// OLEMISC values are bits, joined in the status that IOleObject::GetMiscStatus writes.
constexpr DWORD OLEMISC_RECOMPOSEONRESIZE = 0x1;
constexpr DWORD OLEMISC_CANTLINKINSIDE = 0x10;
constexpr DWORD OLEMISC_INSIDEOUT = 0x80;
constexpr DWORD OLEMISC_ACTIVATEWHENVISIBLE = 0x100;
constexpr DWORD OLEMISC_SETCLIENTSITEFIRST = 0x20000;

// Verbs.
constexpr LONG OLEIVERB_PRIMARY = 0;
// The standard verbs are zero and negative numbers passed as DoVerb's verb.
constexpr LONG OLEIVERB_SHOW = -1;
constexpr LONG OLEIVERB_OPEN = -2;
constexpr LONG OLEIVERB_HIDE = -3;
constexpr LONG OLEIVERB_UIACTIVATE = -4;
constexpr LONG OLEIVERB_INPLACEACTIVATE = -5;

// Values of IOleObject::Close's saveOption.
constexpr DWORD OLECLOSE_SAVEIFDIRTY = 0;
constexpr DWORD OLECLOSE_NOSAVE = 1;

// A window message. hwnd is a window-table number, wParam and lParam are pointer-sized with lParam
// signed, and pt is a POINTL.
struct MSG {
    HWND hwnd;
    UINT message;
    uintptr_t wParam;
    intptr_t lParam;
    DWORD time;
    POINTL pt;
};

// One verb as EnumVerbs lists it: lVerb is the number DoVerb takes, and the other fields give its
// name and flags.
struct OLEVERB {
    LONG lVerb;
    LPOLESTR lpszVerbName;
    DWORD fuFlags;
    DWORD grfAttribs;
};

// These are used here only through pointers, so declarations without definitions are enough.
struct LOGPALETTE;
struct IMoniker;
struct IEnumOLEVERB;
struct IOleContainer;
struct IOleInPlaceUIWindow;
struct IOleInPlaceFrame;

struct IOleClientSite : IUnknown {
    static constexpr IID iid = com::Guid("00000118-0000-0000-C000-000000000046");
    virtual HRESULT SaveObject() = 0;
    virtual HRESULT GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) = 0;
    virtual HRESULT GetContainer(IOleContainer** container) = 0;
    virtual HRESULT ShowObject() = 0;
    virtual HRESULT OnShowWindow(BOOL show) = 0;
    virtual HRESULT RequestNewObjectLayout() = 0;
};

// Advise writes a connection number that Unadvise takes back. DoVerb gets the verb, the message
// behind it, a site, a parent window and a position rectangle.
struct IOleObject : IUnknown {
    static constexpr IID iid = com::Guid("00000112-0000-0000-C000-000000000046");
    virtual HRESULT SetClientSite(IOleClientSite* site) = 0;
    virtual HRESULT GetClientSite(IOleClientSite** site) = 0;
    virtual HRESULT SetHostNames(LPCOLESTR containerApp, LPCOLESTR containerObject) = 0;
    virtual HRESULT Close(DWORD saveOption) = 0;
    virtual HRESULT SetMoniker(DWORD which, IMoniker* moniker) = 0;
    virtual HRESULT GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) = 0;
    virtual HRESULT InitFromData(IDataObject* data, BOOL creation, DWORD reserved) = 0;
    virtual HRESULT GetClipboardData(DWORD reserved, IDataObject** data) = 0;
    virtual HRESULT DoVerb(LONG verb, MSG* message, IOleClientSite* site, LONG index, HWND parent,
                           const RECTL* position) = 0;
    virtual HRESULT EnumVerbs(IEnumOLEVERB** verbs) = 0;
    virtual HRESULT Update() = 0;
    virtual HRESULT IsUpToDate() = 0;
    virtual HRESULT GetUserClassID(CLSID* clsid) = 0;
    virtual HRESULT GetUserType(DWORD form, LPOLESTR* type) = 0;
    virtual HRESULT SetExtent(DWORD aspect, SIZEL* size) = 0;
    virtual HRESULT GetExtent(DWORD aspect, SIZEL* size) = 0;
    virtual HRESULT Advise(IAdviseSink* sink, DWORD* connection) = 0;
    virtual HRESULT Unadvise(DWORD connection) = 0;
    virtual HRESULT EnumAdvise(IEnumSTATDATA** advise) = 0;
    virtual HRESULT GetMiscStatus(DWORD aspect, DWORD* status) = 0;
    virtual HRESULT SetColorScheme(LOGPALETTE* palette) = 0;
};

// Base of the in-place interfaces: its two methods take the slots before each derived interface's
// own.
struct IOleWindow : IUnknown {
    static constexpr IID iid = com::Guid("00000114-0000-0000-C000-000000000046");
    virtual HRESULT GetWindow(HWND* window) = 0;
    virtual HRESULT ContextSensitiveHelp(BOOL enter) = 0;
};

struct IOleInPlaceObject : IOleWindow {
    static constexpr IID iid = com::Guid("00000113-0000-0000-C000-000000000046");
    virtual HRESULT InPlaceDeactivate() = 0;
    virtual HRESULT UIDeactivate() = 0;
    virtual HRESULT SetObjectRects(const RECTL* position, const RECTL* clip) = 0;
    virtual HRESULT ReactivateAndUndo() = 0;
};

struct IOleInPlaceActiveObject : IOleWindow {
    static constexpr IID iid = com::Guid("00000117-0000-0000-C000-000000000046");
    virtual HRESULT TranslateAccelerator(MSG* message) = 0;
    virtual HRESULT OnFrameWindowActivate(BOOL activate) = 0;
    virtual HRESULT OnDocWindowActivate(BOOL activate) = 0;
    virtual HRESULT ResizeBorder(const RECTL* border, IOleInPlaceUIWindow* window, BOOL frame) = 0;
    virtual HRESULT EnableModeless(BOOL enable) = 0;
};

// cb holds the structure's size. hwndFrame and haccel are table handles of the window layer, and
// cAccelEntries counts the accelerator entries.
struct OLEINPLACEFRAMEINFO {
    UINT cb;
    BOOL fMDIApp;
    HWND hwndFrame;
    HACCEL haccel;
    UINT cAccelEntries;
};

// GetWindowContext fills a frame, a document window, the position and clip rectangles and an
// OLEINPLACEFRAMEINFO in one call.
struct IOleInPlaceSite : IOleWindow {
    static constexpr IID iid = com::Guid("00000119-0000-0000-C000-000000000046");
    virtual HRESULT CanInPlaceActivate() = 0;
    virtual HRESULT OnInPlaceActivate() = 0;
    virtual HRESULT OnUIActivate() = 0;
    virtual HRESULT GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                     RECTL* position, RECTL* clip, OLEINPLACEFRAMEINFO* frameInfo) = 0;
    virtual HRESULT Scroll(SIZEL extent) = 0;
    virtual HRESULT OnUIDeactivate(BOOL undoable) = 0;
    virtual HRESULT OnInPlaceDeactivate() = 0;
    virtual HRESULT DiscardUndoState() = 0;
    virtual HRESULT DeactivateAndUndo() = 0;
    virtual HRESULT OnPosRectChange(const RECTL* position) = 0;
};

// cb holds the size; cAccel is a USHORT count of the entries in hAccel.
struct CONTROLINFO {
    ULONG cb;
    HACCEL hAccel;
    USHORT cAccel;
    DWORD dwFlags;
};

struct IOleControl : IUnknown {
    // OnAmbientPropertyChange takes a DISPID such as the DISPID_AMBIENT values below.
    static constexpr IID iid = com::Guid("B196B288-BAB4-101A-B69C-00AA00341D07");
    virtual HRESULT GetControlInfo(CONTROLINFO* info) = 0;
    virtual HRESULT OnMnemonic(MSG* message) = 0;
    virtual HRESULT OnAmbientPropertyChange(DISPID id) = 0;
    virtual HRESULT FreezeEvents(BOOL freeze) = 0;
};

struct IOleControlSite : IUnknown {
    static constexpr IID iid = com::Guid("B196B289-BAB4-101A-B69C-00AA00341D07");
    virtual HRESULT OnControlInfoChanged() = 0;
    virtual HRESULT LockInPlaceActive(BOOL lock) = 0;
    virtual HRESULT GetExtendedControl(IDispatch** control) = 0;
    // The container argument is untyped, so the caller and the site must agree on what it points
    // to.
    virtual HRESULT TransformCoords(POINTL* himetric, void* container, DWORD flags) = 0;
    virtual HRESULT TranslateAccelerator(MSG* message, DWORD modifiers) = 0;
    virtual HRESULT OnFocus(BOOL gotFocus) = 0;
    virtual HRESULT ShowPropertyFrame() = 0;
};

// Drawing: `Draw` paints the object on a device context of the device layer into the
// bounds given in that context's units.
using ContinueCallback = BOOL (*)(uintptr_t);

struct IViewObject : IUnknown {
    // Draw hands proceedArgument to the proceed callback; both targetDevice and draw are
    // device-context handles of the device layer.
    static constexpr IID iid = com::Guid("0000010D-0000-0000-C000-000000000046");
    virtual HRESULT Draw(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* target, HDC targetDevice,
                         HDC draw, const RECTL* bounds, const RECTL* metafileBounds, ContinueCallback proceed,
                         uintptr_t proceedArgument) = 0;
    virtual HRESULT GetColorSet(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* target,
                                HDC targetDevice, LOGPALETTE** colors) = 0;
    virtual HRESULT Freeze(DWORD aspect, LONG index, void* aspectInfo, DWORD* freeze) = 0;
    virtual HRESULT Unfreeze(DWORD freeze) = 0;
    virtual HRESULT SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) = 0;
    virtual HRESULT GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) = 0;
};

struct IViewObject2 : IViewObject {
    // Adds GetExtent in the slot after IViewObject's six.
    static constexpr IID iid = com::Guid("00000127-0000-0000-C000-000000000046");
    virtual HRESULT GetExtent(DWORD aspect, LONG index, DVTARGETDEVICE* target, SIZEL* size) = 0;
};

// Passed to GetNaturalExtent: cb holds the size, with a mode and a proposed size.
struct DVEXTENTINFO {
    ULONG cb;
    DWORD dwExtentMode;
    SIZEL sizelProposed;
};

// VIEWSTATUS bits are what GetViewStatus writes; the HITRESULT values are written through
// hitResult by QueryHitPoint and QueryHitRect, with OUTSIDE being zero.
constexpr DWORD VIEWSTATUS_OPAQUE = 1;
constexpr DWORD VIEWSTATUS_SOLIDBKGND = 2;
constexpr DWORD HITRESULT_OUTSIDE = 0;
constexpr DWORD HITRESULT_HIT = 3;

struct IViewObjectEx : IViewObject2 {
    static constexpr IID iid = com::Guid("3AF24292-0C96-11CE-A0CF-00AA00600AB8");
    virtual HRESULT GetRect(DWORD aspect, RECTL* rect) = 0;
    virtual HRESULT GetViewStatus(DWORD* status) = 0;
    virtual HRESULT QueryHitPoint(DWORD aspect, const RECTL* bounds, POINTL location, LONG closeHint,
                                  DWORD* hitResult) = 0;
    virtual HRESULT QueryHitRect(DWORD aspect, const RECTL* bounds, const RECTL* location, LONG closeHint,
                                 DWORD* hitResult) = 0;
    virtual HRESULT GetNaturalExtent(DWORD aspect, LONG index, DVTARGETDEVICE* target, HDC targetDevice,
                                     DVEXTENTINFO* info, SIZEL* size) = 0;
};

// Property change notification (an outgoing interface of controls).
struct IPropertyNotifySink : IUnknown {
    static constexpr IID iid = com::Guid("9BFBBC02-EFF1-101A-84ED-00AA00341D07");
    // Both methods name the property concerned by its DISPID.
    virtual HRESULT OnChanged(DISPID id) = 0;
    virtual HRESULT OnRequestEdit(DISPID id) = 0;
};

struct IServiceProvider : IUnknown {
    static constexpr IID iid = com::Guid("6D5140C1-7436-11CE-8034-00AA006009FA");
    // The service GUID picks the service and iid picks the interface of it, which is written
    // through object.
    virtual HRESULT QueryService(REFGUID service, REFIID iid, void** object) = 0;
};

// Class information: without type information at run time, only the default source
// interface can be asked for.
constexpr DWORD GUIDKIND_DEFAULT_SOURCE_DISP_IID = 1;

struct IProvideClassInfo : IUnknown {
    static constexpr IID iid = com::Guid("B196B283-BAB4-101A-B69C-00AA00341D07");
    virtual HRESULT GetClassInfo(ITypeInfo** info) = 0;
};

struct IProvideClassInfo2 : IProvideClassInfo {
    static constexpr IID iid = com::Guid("A6BC3AC0-DBAA-11CE-9DE3-00AA004BB851");
    // GetGUID takes a kind such as GUIDKIND_DEFAULT_SOURCE_DISP_IID and writes one GUID.
    virtual HRESULT GetGUID(DWORD kind, GUID* guid) = 0;
};

// Property pages a control names for its properties.
struct CAUUID {
    // cElems counts the GUIDs at pElems.
    ULONG cElems;
    GUID* pElems; // task memory the caller frees
};

struct ISpecifyPropertyPages : IUnknown {
    static constexpr IID iid = com::Guid("B196B28B-BAB4-101A-B69C-00AA00341D07");
    virtual HRESULT GetPages(CAUUID* pages) = 0;
};

// Quick activation: the container hands over its site and sinks in one call.
struct QACONTAINER {
    // cbSize holds the structure's size. pUndoMgr, pBindHost and pOleControlSite are plain void*,
    // so users must cast them. hpal is a 32-bit table handle like a window's, and both colors are
    // OLE_COLOR values.
    ULONG cbSize;
    IOleClientSite* pClientSite;
    IAdviseSink* pAdviseSink;
    IPropertyNotifySink* pPropertyNotifySink;
    IUnknown* pUnkEventSink;
    DWORD dwAmbientFlags;
    OLE_COLOR colorFore;
    OLE_COLOR colorBack;
    IFont* pFont;
    void* pUndoMgr;
    DWORD dwAppearance;
    LONG lcid;
    HPALETTE hpal;
    void* pBindHost;
    void* pOleControlSite;
    IServiceProvider* pServiceProvider;
};

// The control's half of quick activation: its status bits and the cookies of the event and
// property-notify connections, with cbSize holding the size.
struct QACONTROL {
    ULONG cbSize;
    DWORD dwMiscStatus;
    DWORD dwViewStatus;
    DWORD dwEventCookie;
    DWORD dwPropNotifyCookie;
    DWORD dwPointerActivationPolicy;
};

struct IQuickActivate : IUnknown {
    static constexpr IID iid = com::Guid("CF51ED10-62FE-11CF-BF86-00A0C9034836");
    // Takes the container's description and fills the control's; both extent methods take a SIZEL
    // by pointer.
    virtual HRESULT QuickActivate(QACONTAINER* container, QACONTROL* control) = 0;
    virtual HRESULT SetContentExtent(SIZEL* size) = 0;
    virtual HRESULT GetContentExtent(SIZEL* size) = 0;
};

// Ambient properties a container answers through its site's IDispatch.
constexpr DISPID DISPID_AMBIENT_BACKCOLOR = -701;
// The ambient ids run down one by one from -701 to -716, each a DISPID passed to the site's
// IDispatch.
constexpr DISPID DISPID_AMBIENT_DISPLAYNAME = -702;
constexpr DISPID DISPID_AMBIENT_FONT = -703;
constexpr DISPID DISPID_AMBIENT_FORECOLOR = -704;
constexpr DISPID DISPID_AMBIENT_LOCALEID = -705;
constexpr DISPID DISPID_AMBIENT_MESSAGEREFLECT = -706;
constexpr DISPID DISPID_AMBIENT_SCALEUNITS = -707;
constexpr DISPID DISPID_AMBIENT_TEXTALIGN = -708;
constexpr DISPID DISPID_AMBIENT_USERMODE = -709;
constexpr DISPID DISPID_AMBIENT_UIDEAD = -710;
constexpr DISPID DISPID_AMBIENT_SHOWGRABHANDLES = -711;
constexpr DISPID DISPID_AMBIENT_SHOWHATCHING = -712;
constexpr DISPID DISPID_AMBIENT_DISPLAYASDEFAULT = -713;
constexpr DISPID DISPID_AMBIENT_SUPPORTSMNEMONICS = -714;
constexpr DISPID DISPID_AMBIENT_AUTOCLIP = -715;
constexpr DISPID DISPID_AMBIENT_APPEARANCE = -716;
