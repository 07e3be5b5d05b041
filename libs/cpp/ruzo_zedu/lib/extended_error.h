// The report product's extended error object: error information that also keeps the
// HRESULT, the throw site's source file and line, and the error below it. No file of this
// system defines it; when it is registered, the error layer builds its chains with it.
#pragma once

#include "com/interfaces.h"

inline constexpr CLSID CLSID_SExtendedErrorInfo = com::Guid("{F30F2B15-A13D-4D80-A273-76BF7A902ED3}");

struct ISExtendedErrorInfo : IDispatch {
    static constexpr IID iid = com::Guid("{E51F4753-4443-11D3-9D7F-00902741EE80}");
    virtual HRESULT get_HRESULT(HRESULT* value) = 0;
    virtual HRESULT put_HRESULT(HRESULT value) = 0;
    virtual HRESULT Reserved1() = 0;
    virtual HRESULT Reserved2() = 0;
    virtual HRESULT get_Source(BSTR* value) = 0;
    virtual HRESULT put_Source(BSTR value) = 0;
    virtual HRESULT get_Description(BSTR* value) = 0;
    virtual HRESULT put_Description(BSTR value) = 0;
    virtual HRESULT get_File(BSTR* value) = 0;
    virtual HRESULT put_File(BSTR value) = 0;
    virtual HRESULT get_Line(LONG* value) = 0;
    virtual HRESULT put_Line(LONG value) = 0;
    virtual HRESULT get_InnerError(ISExtendedErrorInfo** value) = 0;
    virtual HRESULT put_InnerError(ISExtendedErrorInfo* value) = 0;
};

// A collection of errors. Only its 29th and 30th methods (counting from QueryInterface)
// are used: the number of errors and the error at a zero-based index.
struct ISExtendedErrors : IDispatch {
    static constexpr IID iid = com::Guid("{E51F4757-4443-11D3-9D7F-00902741EE80}");
    virtual HRESULT Unused8() = 0;
    virtual HRESULT Unused9() = 0;
    virtual HRESULT Unused10() = 0;
    virtual HRESULT Unused11() = 0;
    virtual HRESULT Unused12() = 0;
    virtual HRESULT Unused13() = 0;
    virtual HRESULT Unused14() = 0;
    virtual HRESULT Unused15() = 0;
    virtual HRESULT Unused16() = 0;
    virtual HRESULT Unused17() = 0;
    virtual HRESULT Unused18() = 0;
    virtual HRESULT Unused19() = 0;
    virtual HRESULT Unused20() = 0;
    virtual HRESULT Unused21() = 0;
    virtual HRESULT Unused22() = 0;
    virtual HRESULT Unused23() = 0;
    virtual HRESULT Unused24() = 0;
    virtual HRESULT Unused25() = 0;
    virtual HRESULT Unused26() = 0;
    virtual HRESULT Unused27() = 0;
    virtual HRESULT Unused28() = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT get_Item(LONG index, ISExtendedErrorInfo** item) = 0;
};
