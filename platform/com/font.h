// The OLE font contract: IFont (the font's properties and the GDI handle it lends) and
// IFontDisp (the same properties by late binding), with the description a font is made
// from. The font object itself is made by OleCreateFontIndirect of the window layer.
#pragma once

#include "com/interfaces.h"

// 32-bit handles of the device layer (fonts and device contexts).
using HFONT = uint32_t;
using HDC = uint32_t;

struct FONTDESC {
    UINT cbSizeofstruct;
    LPOLESTR lpstrName;
    CY cySize; // points
    SHORT sWeight;
    SHORT sCharset;
    BOOL fItalic;
    BOOL fUnderline;
    BOOL fStrikethrough;
};

struct TEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    OLECHAR tmFirstChar;
    OLECHAR tmLastChar;
    OLECHAR tmDefaultChar;
    OLECHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};

struct IFont : IUnknown {
    static constexpr IID iid = com::Guid("BEF6E002-A874-101A-8BBA-00AA00300CAB");
    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT put_Name(BSTR name) = 0;
    virtual HRESULT get_Size(CY* size) = 0;
    virtual HRESULT put_Size(CY size) = 0;
    virtual HRESULT get_Bold(BOOL* bold) = 0;
    virtual HRESULT put_Bold(BOOL bold) = 0;
    virtual HRESULT get_Italic(BOOL* italic) = 0;
    virtual HRESULT put_Italic(BOOL italic) = 0;
    virtual HRESULT get_Underline(BOOL* underline) = 0;
    virtual HRESULT put_Underline(BOOL underline) = 0;
    virtual HRESULT get_Strikethrough(BOOL* strikethrough) = 0;
    virtual HRESULT put_Strikethrough(BOOL strikethrough) = 0;
    virtual HRESULT get_Weight(SHORT* weight) = 0;
    virtual HRESULT put_Weight(SHORT weight) = 0;
    virtual HRESULT get_Charset(SHORT* charset) = 0;
    virtual HRESULT put_Charset(SHORT charset) = 0;
    // The font's handle, owned by the font object; AddRefHfont keeps it beyond the next change.
    virtual HRESULT get_hFont(HFONT* font) = 0;
    virtual HRESULT Clone(IFont** copy) = 0;
    // S_OK when both describe the same font, else S_FALSE.
    virtual HRESULT IsEqual(IFont* other) = 0;
    virtual HRESULT SetRatio(LONG logical, LONG himetric) = 0;
    virtual HRESULT QueryTextMetrics(TEXTMETRICW* metrics) = 0;
    virtual HRESULT AddRefHfont(HFONT font) = 0;
    virtual HRESULT ReleaseHfont(HFONT font) = 0;
    virtual HRESULT SetHdc(HDC dc) = 0;
};

// The class of the font object, as saved objects name it.
inline constexpr CLSID CLSID_StdFont = com::Guid("0BE35203-8F91-11CE-9DE3-00AA004BB851");

struct IFontDisp : IDispatch {
    static constexpr IID iid = com::Guid("BEF6E003-A874-101A-8BBA-00AA00300CAB");
};

// Property ids of IFontDisp.
constexpr DISPID DISPID_FONT_NAME = 0;
constexpr DISPID DISPID_FONT_SIZE = 2;
constexpr DISPID DISPID_FONT_BOLD = 3;
constexpr DISPID DISPID_FONT_ITALIC = 4;
constexpr DISPID DISPID_FONT_UNDER = 5;
constexpr DISPID DISPID_FONT_STRIKE = 6;
constexpr DISPID DISPID_FONT_WEIGHT = 7;
constexpr DISPID DISPID_FONT_CHARSET = 8;
// The stock font property of a control.
constexpr DISPID DISPID_FONT = -512;

constexpr SHORT FW_NORMAL = 400;
constexpr SHORT FW_BOLD = 700;
constexpr SHORT DEFAULT_CHARSET = 1;
