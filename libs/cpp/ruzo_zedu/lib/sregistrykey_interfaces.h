// The settings key's interfaces: typed values and sub-keys kept in the registry, and the
// snapshot enumerator of their names.
#pragma once

#include "com/interfaces.h"

// An enumerator of BSTR names; ISRegistryKey's EnumValueName and EnumSubKeyName each hand one out.
struct IEnumBSTR : IUnknown {
    static constexpr IID iid = com::Guid("{17E92A91-3BF3-11D4-9E0B-00902741EE80}");
    virtual HRESULT Next(ULONG count, BSTR* names, ULONG* fetched) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Clone(IEnumBSTR** copy) = 0;
};

// Bits of ISRegistryKey::CopyTo.
enum CaRegistryKeyCopyOptionEnum : LONG {
    // Each option is its own bit, so options combine with OR. For example, 6 sets the sub-key and
    // value bits that levelsCopied looks at and leaves the location bit clear.
    caRegistryKeyCopyLocation = 1,
    caRegistryKeyCopySubKeys = 2,
    caRegistryKeyCopyValues = 4,
};

// Its methods are pure virtual in a fixed order, which sets each one's vtable slot. Clients built
// against the interface rely on that order, so reordering or inserting methods would break them.
struct ISRegistryKey : IDispatch {
    static constexpr IID iid = com::Guid("{17E92A90-3BF3-11D4-9E0B-00902741EE80}");
    virtual HRESULT DeleteRegistry() = 0;
    virtual HRESULT LoadFromRegistry() = 0;
    virtual HRESULT SaveToRegistry() = 0;
    virtual HRESULT SaveToRegistryAsDefault() = 0;
    virtual HRESULT CopyTo(ISRegistryKey* destination, LONG options) = 0;
    virtual HRESULT Clone(ISRegistryKey** copy) = 0;
    // RootKey is a LONG holding a predefined registry root; loadXmlContent refuses any other
    // number through IsRegistryRoot.
    virtual HRESULT get_RootKey(LONG* root) = 0;
    virtual HRESULT put_RootKey(LONG root) = 0;
    virtual HRESULT get_CompanyKey(BSTR* text) = 0;
    virtual HRESULT put_CompanyKey(BSTR text) = 0;
    virtual HRESULT get_KeyName(BSTR* text) = 0;
    virtual HRESULT put_KeyName(BSTR text) = 0;
    virtual HRESULT get_KeyExist(VARIANT_BOOL* exists) = 0;
    virtual HRESULT AddSubKey(BSTR name, ISRegistryKey** key) = 0;
    virtual HRESULT get_SubKey(BSTR name, ISRegistryKey** key) = 0;
    virtual HRESULT put_SubKey(BSTR name, ISRegistryKey* key) = 0;
    virtual HRESULT get_Value(BSTR name, VARIANT* value) = 0;
    virtual HRESULT put_Value(BSTR name, VARIANT* value) = 0;
    virtual HRESULT get_StringValue(BSTR name, BSTR* value) = 0;
    virtual HRESULT put_StringValue(BSTR name, BSTR value) = 0;
    virtual HRESULT get_BoolValue(BSTR name, VARIANT_BOOL* value) = 0;
    virtual HRESULT put_BoolValue(BSTR name, VARIANT_BOOL value) = 0;
    virtual HRESULT get_LongValue(BSTR name, LONG* value) = 0;
    virtual HRESULT put_LongValue(BSTR name, LONG value) = 0;
    virtual HRESULT get_DoubleValue(BSTR name, double* value) = 0;
    virtual HRESULT put_DoubleValue(BSTR name, double value) = 0;
    virtual HRESULT EnumValueName(IEnumBSTR** names) = 0;
    virtual HRESULT EnumSubKeyName(IEnumBSTR** names) = 0;
    virtual HRESULT LoadFromXML(BSTR xml) = 0;
    virtual HRESULT SaveToXML(BSTR* xml) = 0;
    virtual HRESULT RemoveAll() = 0;
    virtual HRESULT LoadSubKeys() = 0;
};
