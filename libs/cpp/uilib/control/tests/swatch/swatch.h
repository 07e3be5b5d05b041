#pragma once
// A small control for the framework's tests: it fills its bounds with a colour, outlines
// them and writes its caption; a mouse button released over it raises Clicked(x, y,
// button), a key pressed raises KeyPressed(key) when the container is in user mode. On a
// metafile it draws a notice instead. Colour, caption and font are saved.
#include "com/ole.h"
#include "com/runtime.h"

struct ISwatch : IDispatch {
    static constexpr IID iid = com::Guid("6A1D37F0-5B2E-4C1A-9E11-3C5D7B9A0F01");
    virtual HRESULT get_Color(LONG* color) = 0;
    virtual HRESULT put_Color(LONG color) = 0;
    virtual HRESULT get_Caption(BSTR* caption) = 0;
    virtual HRESULT put_Caption(BSTR caption) = 0;
    virtual HRESULT get_Font(IDispatch** font) = 0;
    virtual HRESULT putref_Font(IDispatch* font) = 0;
    virtual HRESULT get_UserMode(VARIANT_BOOL* userMode) = 0;
    // Raises Clicked with these arguments, as a click would.
    virtual HRESULT Click(LONG x, LONG y) = 0;
};

// Events: Clicked(x, y, button) = 1, KeyPressed(key) = 2.
inline constexpr IID DIID_SwatchEvents = com::Guid("6A1D37F0-5B2E-4C1A-9E11-3C5D7B9A0F02");
inline constexpr CLSID CLSID_Swatch = com::Guid("6A1D37F0-5B2E-4C1A-9E11-3C5D7B9A0F03");
inline constexpr DISPID DISPID_SWATCH_CLICKED = 1;
inline constexpr DISPID DISPID_SWATCH_KEYPRESSED = 2;

// The notice drawn on metafiles.
inline constexpr char16_t kSwatchMetafileNotice[] = u"Swatch cannot be drawn on a metafile";

// Makes a swatch (the class factory's creator).
HRESULT CreateSwatch(IUnknown* outer, REFIID iid, void** object);
