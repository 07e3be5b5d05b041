// The runtime's own interfaces, as abstract classes in slot order.
#pragma once

#include "com/guid.h"
#include "com/types.h"
#include "com/variant.h"

// Every interface type names its id, so `__uuidof`-style lookups stay in one place.
template <class I> inline constexpr IID IidOf = I::iid;

// Every interface carries its id as a constexpr iid parsed by com::Guid at compile time, so a
// malformed id string fails the build instead of a lookup.
struct IUnknown {
    static constexpr IID iid = com::Guid("00000000-0000-0000-C000-000000000046");
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

  protected:
    // Protected and non-virtual: code outside the hierarchy cannot delete an object through an
    // interface pointer, and lifetime goes through AddRef and Release.
    ~IUnknown() = default;
};

// Interfaces derive from IUnknown singly, so the three IUnknown slots come first in every table
// and a pointer to any interface here can be used as an IUnknown.
struct IClassFactory : IUnknown {
    static constexpr IID iid = com::Guid("00000001-0000-0000-C000-000000000046");
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;
};

// Example: for a call f(a, b) with no named arguments, cArgs is 2, rgvarg[0] holds b and rgvarg[1]
// holds a.
struct DISPPARAMS {
    VARIANTARG* rgvarg;        // arguments, last first
    DISPID* rgdispidNamedArgs; // ids of the first cNamedArgs entries of rgvarg
    UINT cArgs;
    UINT cNamedArgs;
};

struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    void* pvReserved;
    // Lets the fields above be filled in later; it is called with this same structure.
    HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
    SCODE scode;
};

// The DISPATCH_ values are separate bits, so Invoke's flags can combine them, as METHOD |
// PROPERTYGET gives 0x3.
constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;
constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_VALUE = 0;
constexpr DISPID DISPID_PROPERTYPUT = -3;
constexpr DISPID DISPID_NEWENUM = -4;

// Only declared: IDispatch::GetTypeInfo takes it through a pointer, so no definition is needed
// here.
struct ITypeInfo;

struct IDispatch : IUnknown {
    static constexpr IID iid = com::Guid("00020400-0000-0000-C000-000000000046");
    virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) = 0;
    virtual HRESULT GetIDsOfNames(REFIID reserved, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) = 0;
    virtual HRESULT Invoke(DISPID member, REFIID reserved, LCID locale, WORD flags, DISPPARAMS* params,
                           VARIANT* result, EXCEPINFO* exception, UINT* argumentError) = 0;
};

struct IErrorInfo : IUnknown {
    static constexpr IID iid = com::Guid("1CF2B120-547D-101B-8E65-08002B2BD119");
    virtual HRESULT GetGUID(GUID* guid) = 0;
    virtual HRESULT GetSource(BSTR* source) = 0;
    virtual HRESULT GetDescription(BSTR* description) = 0;
    virtual HRESULT GetHelpFile(BSTR* helpFile) = 0;
    virtual HRESULT GetHelpContext(DWORD* helpContext) = 0;
};

struct ICreateErrorInfo : IUnknown {
    static constexpr IID iid = com::Guid("22F03340-547D-101B-8E65-08002B2BD119");
    virtual HRESULT SetGUID(REFGUID guid) = 0;
    virtual HRESULT SetSource(LPOLESTR source) = 0;
    virtual HRESULT SetDescription(LPOLESTR description) = 0;
    virtual HRESULT SetHelpFile(LPOLESTR helpFile) = 0;
    virtual HRESULT SetHelpContext(DWORD helpContext) = 0;
};

struct ISupportErrorInfo : IUnknown {
    static constexpr IID iid = com::Guid("DF0B3D60-548F-101B-8E65-08002B2BD119");
    virtual HRESULT InterfaceSupportsErrorInfo(REFIID iid) = 0;
};

// Declared ahead because the connection interfaces below refer to one another before each is
// defined.
struct IConnectionPoint;
struct IConnectionPointContainer;

// One connection as an enumerator hands it out: the sink and the cookie that identifies it.
struct CONNECTDATA {
    IUnknown* pUnk;
    DWORD dwCookie;
};

// Item names the element type that Next fills, in the same way in all four enumerators here.
struct IEnumConnections : IUnknown {
    static constexpr IID iid = com::Guid("B196B287-BAB4-101A-B69C-00AA00341D07");
    using Item = CONNECTDATA;
    virtual HRESULT Next(ULONG count, CONNECTDATA* items, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnections** copy) = 0;
};

struct IEnumConnectionPoints : IUnknown {
    static constexpr IID iid = com::Guid("B196B285-BAB4-101A-B69C-00AA00341D07");
    using Item = IConnectionPoint*;
    virtual HRESULT Next(ULONG count, IConnectionPoint** items, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnectionPoints** copy) = 0;
};

struct IConnectionPoint : IUnknown {
    static constexpr IID iid = com::Guid("B196B286-BAB4-101A-B69C-00AA00341D07");
    virtual HRESULT GetConnectionInterface(IID* iid) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) = 0;
    // The cookie written here is the value Unadvise takes to end this same connection.
    virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
    virtual HRESULT Unadvise(DWORD cookie) = 0;
    virtual HRESULT EnumConnections(IEnumConnections** connections) = 0;
};

struct IConnectionPointContainer : IUnknown {
    static constexpr IID iid = com::Guid("B196B284-BAB4-101A-B69C-00AA00341D07");
    virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) = 0;
    virtual HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) = 0;
};

// Its items are whole VARIANTs, not pointers, unlike the connection-point enumerator.
struct IEnumVARIANT : IUnknown {
    static constexpr IID iid = com::Guid("00020404-0000-0000-C000-000000000046");
    using Item = VARIANT;
    virtual HRESULT Next(ULONG count, VARIANT* items, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumVARIANT** copy) = 0;
};

// Texts handed out in task memory: the receiver frees each with CoTaskMemFree.
struct IEnumString : IUnknown {
    static constexpr IID iid = com::Guid("00000101-0000-0000-C000-000000000046");
    using Item = LPOLESTR;
    virtual HRESULT Next(ULONG count, LPOLESTR* items, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumString** copy) = 0;
};
