// Every member of a settings key, as X(member, parameters, arguments): the test keys that wrap
// another key forward them all, each adding its own step before the call.
#pragma once

// Lists each member once, as a parameter list in parentheses followed by an argument list that
// passes those same parameters on by name, so a macro can write `HRESULT member parameters` and
// forward with `inner->member arguments`; in each entry the two lists must name the same
// parameters in the same order. Passing a different X expands the list differently: the probe and
// foreign keys expand it into forwarding overrides, and the ownership test stringizes each member
// into a name array and asserts that every name has a call. A member added here therefore needs a
// matching call in that test.
#define SETTINGS_KEY_MEMBERS(X)                                                                              \
    X(GetTypeInfoCount, (UINT * n), (n))                                                                     \
    X(GetTypeInfo, (UINT i, LCID l, ITypeInfo * *t), (i, l, t))                                              \
    X(GetIDsOfNames, (REFIID r, LPOLESTR * n, UINT c, LCID l, DISPID * d), (r, n, c, l, d))                  \
    X(Invoke, (DISPID m, REFIID r, LCID l, WORD f, DISPPARAMS * p, VARIANT * v, EXCEPINFO * e, UINT * a),    \
      (m, r, l, f, p, v, e, a))                                                                              \
    X(DeleteRegistry, (), ())                                                                                \
    X(LoadFromRegistry, (), ())                                                                              \
    X(SaveToRegistry, (), ())                                                                                \
    X(SaveToRegistryAsDefault, (), ())                                                                       \
    X(CopyTo, (ISRegistryKey * d, LONG o), (d, o))                                                           \
    X(Clone, (ISRegistryKey * *c), (c))                                                                      \
    X(get_RootKey, (LONG * r), (r))                                                                          \
    X(put_RootKey, (LONG r), (r))                                                                            \
    X(get_CompanyKey, (BSTR * t), (t))                                                                       \
    X(put_CompanyKey, (BSTR t), (t))                                                                         \
    X(get_KeyName, (BSTR * t), (t))                                                                          \
    X(put_KeyName, (BSTR t), (t))                                                                            \
    X(get_KeyExist, (VARIANT_BOOL * e), (e))                                                                 \
    X(AddSubKey, (BSTR n, ISRegistryKey * *k), (n, k))                                                       \
    X(get_SubKey, (BSTR n, ISRegistryKey * *k), (n, k))                                                      \
    X(put_SubKey, (BSTR n, ISRegistryKey * k), (n, k))                                                       \
    X(get_Value, (BSTR n, VARIANT * v), (n, v))                                                              \
    X(put_Value, (BSTR n, VARIANT * v), (n, v))                                                              \
    X(get_StringValue, (BSTR n, BSTR * v), (n, v))                                                           \
    X(put_StringValue, (BSTR n, BSTR v), (n, v))                                                             \
    X(get_BoolValue, (BSTR n, VARIANT_BOOL * v), (n, v))                                                     \
    X(put_BoolValue, (BSTR n, VARIANT_BOOL v), (n, v))                                                       \
    X(get_LongValue, (BSTR n, LONG * v), (n, v))                                                             \
    X(put_LongValue, (BSTR n, LONG v), (n, v))                                                               \
    X(get_DoubleValue, (BSTR n, double* v), (n, v))                                                          \
    X(put_DoubleValue, (BSTR n, double v), (n, v))                                                           \
    X(EnumValueName, (IEnumBSTR * *e), (e))                                                                  \
    X(EnumSubKeyName, (IEnumBSTR * *e), (e))                                                                 \
    X(LoadFromXML, (BSTR x), (x))                                                                            \
    X(SaveToXML, (BSTR * x), (x))                                                                            \
    X(RemoveAll, (), ())                                                                                     \
    X(LoadSubKeys, (), ())
