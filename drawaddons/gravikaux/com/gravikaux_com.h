// The automation identity of the polygon split control: type library gravikaux32Lib, the
// dispatch interface _Dgravikaux with its member ids, the event interface _DgravikauxEvents
// (fired to IDispatch sinks through a connection point), the control class and its property
// page. Records go by their number in this process (grvocx/com/record_handles.h).
#pragma once

#include <com/dispatch.h>

inline constexpr GUID LIBID_gravikaux32Lib = com::Guid("{60C2D348-6045-11D3-B862-00A0D20451E5}");
inline constexpr IID DIID_DgravikauxEvents = com::Guid("{60C2D34A-6045-11D3-B862-00A0D20451E5}");
inline constexpr CLSID CLSID_gravikaux = com::Guid("{60C2D34B-6045-11D3-B862-00A0D20451E5}");
inline constexpr CLSID CLSID_MolvexPropPage = com::Guid("{60C2D34C-6045-11D3-B862-00A0D20451E5}");
// Results of DllRegisterServer and DllUnregisterServer.
inline constexpr HRESULT SELFREG_E_TYPELIB = MakeHResult(0x80040200u);
inline constexpr HRESULT SELFREG_E_CLASS = MakeHResult(0x80040201u);

inline constexpr char16_t kGravikauxProgId[] = u"MOLVEX32.MolvexCtrl.1";
inline constexpr char16_t kMolvexPropPageProgId[] = u"MOLVEX32.MolvexPropPage.1";

// Member ids of _Dgravikaux.
namespace gravikaux::dispid
{
inline constexpr DISPID DevHandle = 1;
inline constexpr DISPID MainHwnd = 2;
inline constexpr DISPID ParentLayer = 3;
inline constexpr DISPID ChildLayer = 4;
inline constexpr DISPID LLScomponiPadre = 5;
inline constexpr DISPID PCCut = 6;
inline constexpr DISPID PCFree = 7;
inline constexpr DISPID SetTolerance = 8;
inline constexpr DISPID setMenuItems = 9;
inline constexpr DISPID setGetPointStrings = 10;
inline constexpr DISPID AboutBox = -552;
// Events of _DgravikauxEvents.
inline constexpr DISPID EnableAll = 1;
inline constexpr DISPID SetStatusText = 2;
inline constexpr DISPID DragStart = 3;
inline constexpr DISPID DragEnd = 4;
} // namespace gravikaux::dispid

struct _Dgravikaux : IDispatch {
    static constexpr IID iid = com::Guid("{60C2D349-6045-11D3-B862-00A0D20451E5}");
    virtual HRESULT get_DevHandle(LONG* value) = 0;
    virtual HRESULT put_DevHandle(LONG value) = 0;
    virtual HRESULT get_MainHwnd(LONG* value) = 0;
    virtual HRESULT put_MainHwnd(LONG value) = 0;
    virtual HRESULT get_ParentLayer(BSTR* value) = 0;
    virtual HRESULT put_ParentLayer(BSTR value) = 0;
    virtual HRESULT get_ChildLayer(BSTR* value) = 0;
    virtual HRESULT put_ChildLayer(BSTR value) = 0;
    virtual HRESULT LLScomponiPadre(SHORT DBPadre, BSTR IDPadre, SHORT DBFiglio, BSTR IDFiglio, double xCent,
                                    double yCent, LONG Flags, LONG* Ridotto, double SnapVal,
                                    LONG* result) = 0;
    virtual HRESULT PCCut(LONG Polygon, LONG Polyline, LONG* ResPolygon1, LONG* ResPolygon2,
                          LONG* result) = 0;
    virtual HRESULT PCFree(LONG Polygon) = 0;
    virtual HRESULT SetTolerance(double Tolerance, double* result) = 0;
    virtual HRESULT setMenuItems(BSTR strEnd, BSTR strUndo, BSTR strDelAll, BSTR strContinue) = 0;
    virtual HRESULT setGetPointStrings(BSTR strFrom, BSTR strTo) = 0;
    virtual HRESULT AboutBox() = 0;
};
