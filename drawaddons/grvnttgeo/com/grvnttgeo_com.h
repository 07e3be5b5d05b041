// The automation identity of the entity transform server: class, ProgID and the dispatch
// interface IgrvNttGeo. Members 1 to 3 take an entity record by its number in this process
// (grvocx/com/record_handles.h); members 4 to 6 take the drawing control as a dispatch object
// and work through its record members.
#pragma once

#include <com/dispatch.h>

inline constexpr CLSID CLSID_grvNttGeo = com::Guid("{2D564422-C192-11D6-BAC9-00A0D2044639}");
inline constexpr GUID LIBID_grvNttGeoLib = com::Guid("{2D564420-C192-11D6-BAC9-00A0D2044639}");
inline constexpr char16_t kGrvNttGeoProgId[] = u"grvNttGeo.grvNttGeo";

struct IgrvNttGeo : IDispatch {
    static constexpr IID iid = com::Guid("{2D564421-C192-11D6-BAC9-00A0D2044639}");
    virtual HRESULT ScaleNTT(LONG Ntt, double BaseX, double BaseY, double Factor, LONG* result) = 0; // 1
    virtual HRESULT MoveNTT(LONG Ntt, double Dx, double Dy, LONG* result) = 0;                       // 2
    virtual HRESULT RotateNTT(LONG Ntt, double CenterX, double CenterY, double RadAngle,
                              LONG* result) = 0;                                                       // 3
    virtual HRESULT MoveNTTid(IDispatch* aGrvocx, BSTR NttId, double Dx, double Dy, LONG* result) = 0; // 4
    virtual HRESULT RotateNTTid(IDispatch* aGrvocx, BSTR NttId, double CenterX, double CenterY,
                                double RadAngle,
                                LONG* result) = 0; // 5
    virtual HRESULT ScaleNTTid(IDispatch* aGrvocx, BSTR NttId, double BaseX, double BaseY, double Factor,
                               LONG* result) = 0; // 6
};
