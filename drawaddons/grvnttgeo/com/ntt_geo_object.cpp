/*
 * Exposes grvnttgeo::grvNttGeo as an automation object through IgrvNttGeo. The parameter arrays
 * and the member table give each method its name, dispatch id and argument types, and DispatchImpl
 * uses them to route IDispatch::Invoke to the interface methods through ThunkOf. The by-number
 * methods turn a LONG into a record with grvocx::RecordFromHandle and go through byRecord. The
 * by-id methods wrap the client's control in DispatchRecords and go through byId. Both helpers
 * reject a null result with E_POINTER and run the transform inside grvocx::ComCall.
 */
#include "ntt_geo_object.h"

#include "dispatch_records.h"

#include "grvnttgeo/grvnttgeo.h"

#include <com/bstr.h>
#include <com/client_calls.h>
#include <com/object.h>
#include <com/utf.h>
#include <grvocx/com/com_errors.h>
#include <grvocx/com/record_handles.h>

namespace
{

using namespace com::dispatch;

// The order must match the C++ parameters of IgrvNttGeo::ScaleNTT; the last entry, Out | Retval,
// is the LONG* result that Invoke hands back as the call's VT_I4 value.
constexpr Param scaleParams[] = {{u"Ntt", VT_I4, In},
                                 {u"BaseX", VT_R8, In},
                                 {u"BaseY", VT_R8, In},
                                 {u"Factor", VT_R8, In},
                                 {u"result", VT_I4, Out | Retval}};
constexpr Param moveParams[] = {
    {u"Ntt", VT_I4, In}, {u"Dx", VT_R8, In}, {u"Dy", VT_R8, In}, {u"result", VT_I4, Out | Retval}};
constexpr Param rotateParams[] = {{u"Ntt", VT_I4, In},
                                  {u"CenterX", VT_R8, In},
                                  {u"CenterY", VT_R8, In},
                                  {u"RadAngle", VT_R8, In},
                                  {u"result", VT_I4, Out | Retval}};
// The control arrives as VT_DISPATCH. A VT_DISPATCH holding a null pointer reaches MoveNTTid as a
// null control, which gives result 3.
constexpr Param moveIdParams[] = {{u"aGrvocx", VT_DISPATCH, In},
                                  {u"NttId", VT_BSTR, In},
                                  {u"Dx", VT_R8, In},
                                  {u"Dy", VT_R8, In},
                                  {u"result", VT_I4, Out | Retval}};
constexpr Param rotateIdParams[] = {{u"aGrvocx", VT_DISPATCH, In}, {u"NttId", VT_BSTR, In},
                                    {u"CenterX", VT_R8, In},       {u"CenterY", VT_R8, In},
                                    {u"RadAngle", VT_R8, In},      {u"result", VT_I4, Out | Retval}};
constexpr Param scaleIdParams[] = {{u"aGrvocx", VT_DISPATCH, In}, {u"NttId", VT_BSTR, In},
                                   {u"BaseX", VT_R8, In},         {u"BaseY", VT_R8, In},
                                   {u"Factor", VT_R8, In},        {u"result", VT_I4, Out | Retval}};
// Dispatch ids 1 to 6 are what clients call by number; the tests call 4 for MoveNTTid and check
// all six against these names.
constexpr Member members[] = {
    {u"ScaleNTT", 1, Method, scaleParams, ThunkOf<&IgrvNttGeo::ScaleNTT>},
    {u"MoveNTT", 2, Method, moveParams, ThunkOf<&IgrvNttGeo::MoveNTT>},
    {u"RotateNTT", 3, Method, rotateParams, ThunkOf<&IgrvNttGeo::RotateNTT>},
    {u"MoveNTTid", 4, Method, moveIdParams, ThunkOf<&IgrvNttGeo::MoveNTTid>},
    {u"RotateNTTid", 5, Method, rotateIdParams, ThunkOf<&IgrvNttGeo::RotateNTTid>},
    {u"ScaleNTTid", 6, Method, scaleIdParams, ThunkOf<&IgrvNttGeo::ScaleNTTid>},
};
// IgrvNttGeoTable returns this table, so the tests see the same ids that Invoke uses.
constexpr InterfaceTable table{IgrvNttGeo::iid, u"IgrvNttGeo", members};

// The source name handed to grvocx::ComCall on every call. It is the same text the probe test uses
// as the ProgID.
constexpr char16_t kSource[] = u"grvNttGeo.grvNttGeo";

// NttGeo's only member, geo_, has no state, so instances share nothing and need no locking of
// their own.
class NttGeo : public com::ModuleObjectRoot,
               public com::DispatchImpl<IgrvNttGeo, table>,
               public ISupportErrorInfo
{
  public:
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<NttGeo, IgrvNttGeo, com::Via<IDispatch, IgrvNttGeo>, ISupportErrorInfo>(this, iid);
    }
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override
    {
        // Only IgrvNttGeo is reported as giving error info; a query for any other iid gets
        // S_FALSE.
        return iid == IgrvNttGeo::iid ? S_OK : S_FALSE;
    }

    // Records are taken by their number in this process; a number that names no record here
    // (one made in another process, or already freed) is no record: result 1.
    HRESULT ScaleNTT(LONG Ntt, double BaseX, double BaseY, double Factor, LONG* result) override
    {
        // The lambda captures by reference and runs inside byRecord. A number that
        // RecordFromHandle cannot resolve leads to result 1.
        return byRecord(result,
                        [&] { return geo_.ScaleNTT(grvocx::RecordFromHandle(Ntt), BaseX, BaseY, Factor); });
    }
    HRESULT MoveNTT(LONG Ntt, double Dx, double Dy, LONG* result) override
    {
        return byRecord(result, [&] { return geo_.MoveNTT(grvocx::RecordFromHandle(Ntt), Dx, Dy); });
    }
    HRESULT RotateNTT(LONG Ntt, double CenterX, double CenterY, double RadAngle, LONG* result) override
    {
        return byRecord(result, [&] {
            return geo_.RotateNTT(grvocx::RecordFromHandle(Ntt), CenterX, CenterY, RadAngle);
        });
    }
    HRESULT MoveNTTid(IDispatch* aGrvocx, BSTR NttId, double Dx, double Dy, LONG* result) override
    {
        // Each by-id method passes a lambda that takes the records object, so byId can choose
        // between a null control and a wrapped one.
        return byId(aGrvocx, result, [&](grvnttgeo::EntityRecords* c) {
            return geo_.MoveNTTid(c, grvocx::TextOf(NttId), Dx, Dy);
        });
    }
    HRESULT RotateNTTid(IDispatch* aGrvocx, BSTR NttId, double CenterX, double CenterY, double RadAngle,
                        LONG* result) override
    {
        return byId(aGrvocx, result, [&](grvnttgeo::EntityRecords* c) {
            return geo_.RotateNTTid(c, grvocx::TextOf(NttId), CenterX, CenterY, RadAngle);
        });
    }
    HRESULT ScaleNTTid(IDispatch* aGrvocx, BSTR NttId, double BaseX, double BaseY, double Factor,
                       LONG* result) override
    {
        return byId(aGrvocx, result, [&](grvnttgeo::EntityRecords* c) {
            return geo_.ScaleNTTid(c, grvocx::TextOf(NttId), BaseX, BaseY, Factor);
        });
    }

  private:
    // E_POINTER comes before any work. The comma expression stores the transform's code in *result
    // and then returns S_OK; when body throws, *result stays unwritten.
    template <class Body> HRESULT byRecord(LONG* result, Body&& body)
    {
        if (!result)
            return E_POINTER;
        return grvocx::ComCall(kSource, [&] { return *result = body(), S_OK; });
    }
    // The drawing control is a client's object: its members may drop this object or set an
    // error while the transform runs, so the call holds it.
    template <class Body> HRESULT byId(IDispatch* control, LONG* result, Body&& body)
    {
        if (!result)
            return E_POINTER;
        // The object held during the call is the IgrvNttGeo view of this; the hostile-control test
        // drops the caller's last reference from inside a control call.
        return com::CallingClients(static_cast<IgrvNttGeo*>(this), [&] {
            return grvocx::ComCall(kSource, [&] {
                // A null control never gets wrapped: body receives nullptr and TransformNTTid
                // answers 3 without calling anything.
                if (!control)
                    return *result = body(static_cast<grvnttgeo::EntityRecords*>(nullptr)), S_OK;
                // The wrapper refers to the client's control only for this call. A control call
                // that fails throws out of body into ComCall, and the caller sees
                // DISP_E_EXCEPTION.
                grvnttgeo::DispatchRecords records(*control);
                return *result = body(&records), S_OK;
            });
        });
    }

    // Holds no state; it only routes to the transform functions.
    grvnttgeo::grvNttGeo geo_;
};

} // namespace

const com::dispatch::InterfaceTable& IgrvNttGeoTable()
{
    return table;
}

HRESULT CreateNttGeo(IUnknown* outer, REFIID iid, void** object)
{
    // The object map calls this to create each instance, passing on the outer unknown and the
    // requested iid.
    return com::CreateNotAggregatable<NttGeo>(outer, iid, object);
}
