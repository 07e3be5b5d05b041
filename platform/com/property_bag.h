// Property bags: named values an object saves itself into and loads itself from, as a
// container supplies them (IPersistPropertyBag), with an error log the bag may report to.
#pragma once

#include "com/ole.h"

struct IErrorLog : IUnknown {
    static constexpr IID iid = com::Guid("3127CA40-446E-11CE-8135-00AA004BB851");
    virtual HRESULT AddError(LPCOLESTR propertyName, EXCEPINFO* exception) = 0;
};

struct IPropertyBag : IUnknown {
    static constexpr IID iid = com::Guid("55272A00-42CB-11CE-8135-00AA004BB851");
    // `value` comes in with the type wanted (VT_EMPTY: as stored) and goes out with the
    // value; a name the bag does not hold gives E_INVALIDARG.
    virtual HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) = 0;
    virtual HRESULT Write(LPCOLESTR name, VARIANT* value) = 0;
};

struct IPersistPropertyBag : IPersist {
    static constexpr IID iid = com::Guid("37D84F60-42CB-11CE-8135-00AA004BB851");
    virtual HRESULT InitNew() = 0;
    virtual HRESULT Load(IPropertyBag* bag, IErrorLog* log) = 0;
    virtual HRESULT Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAllProperties) = 0;
};
