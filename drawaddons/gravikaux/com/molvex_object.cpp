/*
 * Makes the polygon split control, CMolvexCtrl, scriptable through the _Dgravikaux dispatch
 * interface, and passes its events on to connected sinks. The members table lists each dispatch id
 * with its name, kind, parameters and a thunk on _Dgravikaux. It is handed to DispatchImpl and is
 * also what DgravikauxTable returns. MolvexCtrl's overrides convert BSTRs and record numbers and
 * forward to the embedded CMolvexCtrl. At construction the control is given an EventsToSinks
 * object, which turns its callbacks into Invoke calls on the sinks of the event connection point.
 * The two Create functions are what module.cpp's object map calls.
 */
#include "molvex_object.h"

#include "gravikaux/molvex_ctrl.h"
#include "gravikaux/window_menus.h"

#include <com/bstr.h>
#include <com/client_calls.h>
#include <com/connection_point.h>
#include <com/object.h>
#include <com/ptr.h>
#include <com/utf.h>
#include <grvocx/com/com_errors.h>
#include <grvocx/com/record_handles.h>

#include <QApplication>

#include <cmath>

#include <vector>

namespace
{

using namespace com::dispatch;
namespace id = gravikaux::dispid;

// Parameters are listed in the order of the _Dgravikaux signatures. Out | Retval marks the value
// returned by a property get or method, and In | Out marks a pointer argument.
constexpr Param longOut[] = {{u"value", VT_I4, Out | Retval}};
constexpr Param longIn[] = {{u"value", VT_I4, In}};
constexpr Param textOut[] = {{u"value", VT_BSTR, Out | Retval}};
constexpr Param textIn[] = {{u"value", VT_BSTR, In}};
constexpr Param splitParams[] = {{u"DBPadre", VT_I2, In},  {u"IDPadre", VT_BSTR, In},
                                 {u"DBFiglio", VT_I2, In}, {u"IDFiglio", VT_BSTR, In},
                                 {u"xCent", VT_R8, In},    {u"yCent", VT_R8, In},
                                 {u"Flags", VT_I4, In},    {u"Ridotto", VT_I4, In | Out},
                                 {u"SnapVal", VT_R8, In},  {u"result", VT_I4, Out | Retval}};
constexpr Param cutParams[] = {{u"Polygon", VT_I4, In},
                               {u"Polyline", VT_I4, In},
                               {u"ResPolygon1", VT_I4, In | Out},
                               {u"ResPolygon2", VT_I4, In | Out},
                               {u"result", VT_I4, Out | Retval}};
constexpr Param freeParams[] = {{u"Polygon", VT_I4, In}};
constexpr Param toleranceParams[] = {{u"Tolerance", VT_R8, In}, {u"result", VT_R8, Out | Retval}};
constexpr Param menuParams[] = {{u"strEnd", VT_BSTR, In},
                                {u"strUndo", VT_BSTR, In},
                                {u"strDelAll", VT_BSTR, In},
                                {u"strContinue", VT_BSTR, In}};
constexpr Param promptParams[] = {{u"strFrom", VT_BSTR, In}, {u"strTo", VT_BSTR, In}};
// Each property has two rows with the same name and id, one PropGet and one PropPut. Each row's
// parameter list must match the signature of the method its thunk names; AboutBox takes none.
constexpr Member members[] = {
    {u"DevHandle", id::DevHandle, PropGet, longOut, ThunkOf<&_Dgravikaux::get_DevHandle>},
    {u"DevHandle", id::DevHandle, PropPut, longIn, ThunkOf<&_Dgravikaux::put_DevHandle>},
    {u"MainHwnd", id::MainHwnd, PropGet, longOut, ThunkOf<&_Dgravikaux::get_MainHwnd>},
    {u"MainHwnd", id::MainHwnd, PropPut, longIn, ThunkOf<&_Dgravikaux::put_MainHwnd>},
    {u"ParentLayer", id::ParentLayer, PropGet, textOut, ThunkOf<&_Dgravikaux::get_ParentLayer>},
    {u"ParentLayer", id::ParentLayer, PropPut, textIn, ThunkOf<&_Dgravikaux::put_ParentLayer>},
    {u"ChildLayer", id::ChildLayer, PropGet, textOut, ThunkOf<&_Dgravikaux::get_ChildLayer>},
    {u"ChildLayer", id::ChildLayer, PropPut, textIn, ThunkOf<&_Dgravikaux::put_ChildLayer>},
    {u"LLScomponiPadre", id::LLScomponiPadre, Method, splitParams, ThunkOf<&_Dgravikaux::LLScomponiPadre>},
    {u"PCCut", id::PCCut, Method, cutParams, ThunkOf<&_Dgravikaux::PCCut>},
    {u"PCFree", id::PCFree, Method, freeParams, ThunkOf<&_Dgravikaux::PCFree>},
    {u"SetTolerance", id::SetTolerance, Method, toleranceParams, ThunkOf<&_Dgravikaux::SetTolerance>},
    {u"setMenuItems", id::setMenuItems, Method, menuParams, ThunkOf<&_Dgravikaux::setMenuItems>},
    {u"setGetPointStrings", id::setGetPointStrings, Method, promptParams,
     ThunkOf<&_Dgravikaux::setGetPointStrings>},
    {u"AboutBox", id::AboutBox, Method, {}, ThunkOf<&_Dgravikaux::AboutBox>},
};
constexpr InterfaceTable table{_Dgravikaux::iid, u"_Dgravikaux", members};

// The name given to ComCall and ReportFailure when reporting errors; it is the same text as
// kGravikauxProgId.
constexpr char16_t kSource[] = u"MOLVEX32.MolvexCtrl.1";

// The control's events, fired synchronously to every connected sink by the event ids.
class EventsToSinks final : public gravikaux::MolvexEvents
{
  public:
    explicit EventsToSinks(com::ConnectionPoint& point) : point_(point) {}
    // The flag is sent as a VT_BOOL variant holding VARIANT_TRUE or VARIANT_FALSE.
    void EnableAll(bool enabled) override
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BOOL;
        v.boolVal = enabled ? VARIANT_TRUE : VARIANT_FALSE;
        fire(id::EnableAll, {CComVariant(v)});
    }
    void SetStatusText(const std::string& value) override
    {
        // The std::string text goes through ToUtf16 before it is wrapped in a variant.
        fire(id::SetStatusText, {CComVariant(std::u16string_view(com::ToUtf16(value)))});
    }
    void DragStart(double x, double y) override { fire(id::DragStart, {CComVariant(x), CComVariant(y)}); }
    void DragEnd() override { fire(id::DragEnd, {}); }

  private:
    // DISPPARAMS holds arguments last first, so DragStart's x ends up at index 1 and y at index 0.
    // No named arguments are passed, and an event without arguments gets a null array.
    void fire(DISPID event, std::vector<CComVariant> arguments)
    {
        std::vector<VARIANTARG> reversed(arguments.rbegin(), arguments.rend());
        DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, UINT(reversed.size()), 0};
        for (const auto& sink : point_.Sinks()) {
            // A sink's failure is its own business: the other sinks still hear the event.
            CComVariant ignored;
            // Each sink is invoked as IDispatch with DISPATCH_METHOD and the event id; its return
            // code and result are discarded.
            static_cast<IDispatch*>(sink.get())
                ->Invoke(event, IID{}, 0, DISPATCH_METHOD, &params, &ignored, nullptr, nullptr);
        }
    }
    com::ConnectionPoint& point_;
};

class MolvexCtrl : public com::ModuleObjectRoot,
                   public com::DispatchImpl<_Dgravikaux, table>,
                   public ISupportErrorInfo,
                   public com::ConnectionPointContainerImpl
{
  public:
    // events_ is bound to the connection point for the event interface before sinkEvents_ is built
    // from it. This relies on events_ being declared before sinkEvents_. ctrl_ is constructed
    // after both and only then receives the sink pointer.
    MolvexCtrl() : events_(AddConnectionPoint(DIID_DgravikauxEvents)) { ctrl_.SetEventSink(&sinkEvents_); }

    // Answers queries for _Dgravikaux, IDispatch (through _Dgravikaux), ISupportErrorInfo and
    // IConnectionPointContainer.
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<MolvexCtrl, _Dgravikaux, com::Via<IDispatch, _Dgravikaux>, ISupportErrorInfo,
                           IConnectionPointContainer>(this, iid);
    }
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override
    {
        // Only _Dgravikaux reports error info; every other iid gets S_FALSE.
        return iid == _Dgravikaux::iid ? S_OK : S_FALSE;
    }

    HRESULT get_DevHandle(LONG* value) override
    {
        // A null out pointer returns E_POINTER without calling the control.
        return value ? (*value = ctrl_.GetDevHandle(), S_OK) : E_POINTER;
    }
    // The number setters hand the value straight to the control and always return S_OK.
    HRESULT put_DevHandle(LONG value) override { return ctrl_.SetDevHandle(value), S_OK; }
    HRESULT get_MainHwnd(LONG* value) override
    {
        return value ? (*value = ctrl_.GetMainHwnd(), S_OK) : E_POINTER;
    }
    HRESULT put_MainHwnd(LONG value) override { return ctrl_.SetMainHwnd(value), S_OK; }
    HRESULT get_ParentLayer(BSTR* value) override { return textOut(value, ctrl_.GetParentLayer()); }
    HRESULT put_ParentLayer(BSTR value) override
    {
        // Unlike the number setters, the text setters run both the BSTR conversion and the
        // control's setter inside ComCall under kSource.
        return grvocx::ComCall(kSource, [&] { return ctrl_.SetParentLayer(grvocx::TextOf(value)), S_OK; });
    }
    HRESULT get_ChildLayer(BSTR* value) override { return textOut(value, ctrl_.GetChildLayer()); }
    HRESULT put_ChildLayer(BSTR value) override
    {
        return grvocx::ComCall(kSource, [&] { return ctrl_.SetChildLayer(grvocx::TextOf(value)), S_OK; });
    }

    HRESULT LLScomponiPadre(SHORT DBPadre, BSTR IDPadre, SHORT DBFiglio, BSTR IDFiglio, double xCent,
                            double yCent, LONG Flags, LONG* Ridotto, double SnapVal, LONG* result) override
    {
        // Both out pointers are checked first, so nothing runs when either is null.
        if (!Ridotto || !result)
            return E_POINTER;
        return callingSinks([&] {
            // The popup menus are those of the window the host named as their owner.
            ctrl_.SetPopupMenus(gravikaux::MenusOfWindow(ctrl_.GetMainHwnd()));
            // The control fills a local int32_t that starts at 0, and that value is then stored in
            // *Ridotto.
            int32_t reduced = 0;
            *result = ctrl_.LLScomponiPadre(DBPadre, grvocx::TextOf(IDPadre), DBFiglio,
                                            grvocx::TextOf(IDFiglio), xCent, yCent, Flags, reduced, SnapVal);
            *Ridotto = reduced;
            return S_OK;
        });
    }
    // Records by number: a number that names no record of this process is no record.
    HRESULT PCCut(LONG Polygon, LONG Polyline, LONG* ResPolygon1, LONG* ResPolygon2, LONG* result) override
    {
        if (!ResPolygon1 || !ResPolygon2 || !result)
            return E_POINTER;
        return callingSinks([&] {
            // Both result records start null. The handles are written only when the cut returns
            // kCutDone and produced both records; otherwise ResPolygon1 and ResPolygon2 keep what
            // the caller passed in.
            gravikaux::NttRecord* first = nullptr;
            gravikaux::NttRecord* second = nullptr;
            // If either number names no record, the cut is skipped and the result is kCutNoCut.
            const gravikaux::NttRecord* polygon = grvocx::RecordFromHandle(Polygon);
            const gravikaux::NttRecord* polyline = grvocx::RecordFromHandle(Polyline);
            *result =
                polygon && polyline ? ctrl_.PCCut(polygon, polyline, first, second) : gravikaux::kCutNoCut;
            if (*result == gravikaux::kCutDone && first && second) {
                *ResPolygon1 = grvocx::RecordHandle(first);
                *ResPolygon2 = grvocx::RecordHandle(second);
            }
            return S_OK;
        });
    }
    HRESULT PCFree(LONG Polygon) override
    {
        // A number that names no record returns S_OK without doing anything.
        gravikaux::NttRecord* record = grvocx::RecordFromHandle(Polygon);
        if (!record)
            return S_OK;
        // The number is forgotten before the record is freed, so it never leads to a freed record.
        grvocx::ForgetRecord(Polygon);
        ctrl_.PCFree(record);
        return S_OK;
    }
    HRESULT SetTolerance(double Tolerance, double* result) override
    {
        if (!result)
            return E_POINTER;
        // Every comparison with not-a-number is false: no point would ever be near enough.
        if (std::isnan(Tolerance)) {
            grvocx::ReportFailure(kSource, "The tolerance is not a number.");
            return E_INVALIDARG;
        }
        *result = ctrl_.SetTolerance(Tolerance);
        return S_OK;
    }
    HRESULT setMenuItems(BSTR strEnd, BSTR strUndo, BSTR strDelAll, BSTR strContinue) override
    {
        return grvocx::ComCall(kSource, [&] {
            // The menu and prompt texts are set through CMolvexCtrl without an instance, so they
            // do not go through this control's ctrl_.
            return gravikaux::CMolvexCtrl::setMenuItems(grvocx::TextOf(strEnd), grvocx::TextOf(strUndo),
                                                        grvocx::TextOf(strDelAll),
                                                        grvocx::TextOf(strContinue)),
                   S_OK;
        });
    }
    HRESULT setGetPointStrings(BSTR strFrom, BSTR strTo) override
    {
        return grvocx::ComCall(kSource, [&] {
            return gravikaux::CMolvexCtrl::setGetPointStrings(grvocx::TextOf(strFrom), grvocx::TextOf(strTo)),
                   S_OK;
        });
    }
    HRESULT AboutBox() override
    {
        // A window needs the process's widget application; a client without one is told so.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
            grvocx::ReportFailure(
                kSource, "The about box needs a window, and this process runs no widget application.");
            return E_UNEXPECTED;
        }
        return grvocx::ComCall(kSource, [&] { return ctrl_.AboutBox(), S_OK; });
    }

  private:
    // A member whose work may raise events: a sink's code may drop the control's last
    // reference or set the thread's error, and the member still ends on a whole control and
    // leaves no error behind when it succeeds.
    template <class Work> HRESULT callingSinks(Work&& work)
    {
        // CallingClients receives this object as its _Dgravikaux pointer, and the work runs inside
        // ComCall under kSource.
        return com::CallingClients(static_cast<_Dgravikaux*>(this),
                                   [&] { return grvocx::ComCall(kSource, std::forward<Work>(work)); });
    }
    // The BSTR is built from the control's text and detached, so it belongs to the caller, who
    // must free it.
    static HRESULT textOut(BSTR* value, const std::string& text)
    {
        if (!value)
            return E_POINTER;
        *value = CComBSTR(text).Detach();
        return S_OK;
    }

    com::ConnectionPoint& events_;
    // Holds events_ by reference; this is the object ctrl_ reports its events to.
    EventsToSinks sinkEvents_{events_};
    // ctrl_ is declared last, so it is destroyed first, while the sinkEvents_ it points to still
    // exists.
    gravikaux::CMolvexCtrl ctrl_;
};

// The property page: the control has no settings to show, so the page carries none; it exists
// so that hosts that look the page up by its class find it registered.
class MolvexPropPage : public com::ModuleObjectRoot, public ISupportErrorInfo
{
  public:
    // Only ISupportErrorInfo is listed, and it reports no interface as supporting error info.
    void* FindInterface(REFIID iid) { return com::FindIn<MolvexPropPage, ISupportErrorInfo>(this, iid); }
    HRESULT InterfaceSupportsErrorInfo(REFIID) override { return S_FALSE; }
};

} // namespace

const com::dispatch::InterfaceTable& DgravikauxTable()
{
    return table;
}

HRESULT CreateMolvexCtrl(IUnknown* outer, REFIID iid, void** object)
{
    // Both creation functions make objects that cannot be aggregated; they are the functions named
    // in module.cpp's object map.
    return com::CreateNotAggregatable<MolvexCtrl>(outer, iid, object);
}

HRESULT CreateMolvexPropPage(IUnknown* outer, REFIID iid, void** object)
{
    return com::CreateNotAggregatable<MolvexPropPage>(outer, iid, object);
}
