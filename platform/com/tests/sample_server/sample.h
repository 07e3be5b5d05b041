// The interfaces of the sample server that the runtime's tests and the probe drive.
#pragma once

#include "com/interfaces.h"

inline constexpr CLSID CLSID_SampleCounter = com::Guid("{5A3C1E20-7B4D-4E8A-9C61-2F0D8B7A4E11}");
inline constexpr CLSID CLSID_SampleSealed = com::Guid("{5A3C1E21-7B4D-4E8A-9C61-2F0D8B7A4E11}");
inline constexpr CLSID CLSID_SampleSingle = com::Guid("{5A3C1E24-7B4D-4E8A-9C61-2F0D8B7A4E11}");
inline constexpr GUID LIBID_Sample = com::Guid("{5A3C1E2F-7B4D-4E8A-9C61-2F0D8B7A4E11}");
// The failure Fail() reports, with the given description as error information.
inline constexpr HRESULT SAMPLE_E_FAILED = MakeHResult(0x80040301u);

struct ISampleCounter : IDispatch {
    static constexpr IID iid = com::Guid("{5A3C1E22-7B4D-4E8A-9C61-2F0D8B7A4E11}");
    virtual HRESULT Add(LONG a, LONG b, LONG* sum) = 0;      // dispid 1, b optional
    virtual HRESULT get_Name(BSTR* name) = 0;                // dispid 2
    virtual HRESULT put_Name(BSTR name) = 0;                 // dispid 2
    virtual HRESULT Fail(BSTR description) = 0;              // dispid 3
    virtual HRESULT Describe(VARIANT value, BSTR* text) = 0; // dispid 4
    virtual HRESULT Fire(LONG value) = 0;                    // dispid 5
    virtual HRESULT Swap(LONG* a, LONG* b) = 0;              // dispid 6, by reference
};

struct ISampleEvents : IUnknown {
    static constexpr IID iid = com::Guid("{5A3C1E23-7B4D-4E8A-9C61-2F0D8B7A4E11}");
    virtual HRESULT OnFired(LONG value) = 0;
};
