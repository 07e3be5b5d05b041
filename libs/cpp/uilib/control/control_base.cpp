/*
 * Implements a control's OLE object, in-place, view, persistence and quick-activation interfaces
 * on a Qt window, with a ControlWindow as the default window. Each call into container or client
 * code runs inside a CallOut. After the client answers, the methods look again at site_,
 * inPlaceSite_, window_ and uiActive_, and stop or undo what they began when the answer changed
 * them. OpenWindow makes the window and hands it to CallOut::SetControl; DestroyControlWindow
 * detaches it and ends it through CallOut::EndWindow. Persistence reads and puts properties
 * through the control's own IDispatch, and a stream holds a version, the two extent sides, then
 * one variant per property.
 */
#include "uilib/control/control_base.h"

#include "com/client_query.h"
#include "com/events.h"
#include "com/task_memory.h"
#include "uilib/control/call_out.h"
#include "uilib/control/variant_stream.h"
#include "uilib/control/window_handle.h"
#include "uilib/gdi/device.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace uilib
{

namespace
{

// A rectangle a container hands in (a place for the window, the bounds of a drawing) is
// taken only with every edge within the range Qt lays a window out in, so that no side or
// coordinate worked out from it overflows; its sides are worked out in 64 bits.
bool WithinWindowRange(const RECTL& rect)
{
    // QWIDGETSIZE_MAX is 16777215, so two accepted edges lie at most 33554430 apart, which fits a
    // 32-bit LONG when setGeometry works out a side.
    constexpr int64_t kLimit = QWIDGETSIZE_MAX;
    const auto within = [](int64_t edge) { return edge >= -kLimit && edge <= kLimit; };
    return within(rect.left) && within(rect.top) && within(rect.right) && within(rect.bottom);
}

// A place for the control's window: within the range, and not inverted.
bool IsWindowPlace(const RECTL& rect)
{
    // The order checks are widened to 64 bits. Example: left 20, right 10 is rejected; equal edges
    // give an empty place, which is accepted.
    return WithinWindowRange(rect) && int64_t(rect.right) >= rect.left && int64_t(rect.bottom) >= rect.top;
}

// A himetric unit is a hundredth of a millimetre, and an inch is 25.4 mm.
constexpr LONG kHimetricPerInch = 2540;

// The default window of a control: paints through the control and offers it each event.
// A control that lets its window go while the window is inside one of its events (a sink
// that releases the control from a click) detaches it; the window then goes once back in
// the event loop, as Qt wants.
class ControlWindow final : public QWidget
{
  public:
    // The window does not own the control; the pointer is cleared by Detach before the control can
    // go.
    ControlWindow(ControlBase& control, QWidget* parent) : QWidget(parent), control_(&control)
    {
        // The control paints the whole area in OnDraw, so Qt need not erase the background first;
        // this matches the opaque view status reported by GetViewStatus.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
    }
    // After this, events and paints no longer reach the control, and the window acts as a plain
    // QWidget.
    void Detach() { control_ = nullptr; }

  protected:
    bool event(QEvent* event) override
    {
        bool taken = false;
        {
            // The message is counted only while the control's handler runs, so a window ended from
            // inside WindowEvent is put off until the event loop.
            const WindowMessage message(*this);
            // control_ is tested on every event because an earlier event may have detached it.
            // Paint is kept from WindowEvent so that QWidget::event can route it to paintEvent.
            taken = control_ && event->type() != QEvent::Paint && control_->WindowEvent(event);
        }
        // An event the control did not take gets Qt's own handling.
        return taken || QWidget::event(event);
    }
    void paintEvent(QPaintEvent*) override
    {
        // A detached window draws nothing.
        if (control_)
            control_->PaintWindow(*this);
    }

  private:
    ControlBase* control_;
};

// Ends a control's window now, or, while one of its events, a call out of it or a message
// of a window inside it is running, once back in the event loop.
void DestroyControlWindow(QWidget* window)
{
    // A window made by another CreateControlWindow is not a ControlWindow; it is only ended, not
    // detached.
    if (auto* own = dynamic_cast<ControlWindow*>(window))
        own->Detach();
    CallOut::EndWindow(window);
}

bool DrawableAspect(DWORD aspect)
{
    // The only aspects Draw accepts.
    return aspect == DVASPECT_CONTENT || aspect == DVASPECT_DOCPRINT;
}

int ScreenDpi(bool vertical)
{
    // Uses the primary screen's logical DPI, rounded to an integer. With no GUI application or no
    // screen, the value falls back to 96.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QScreen* screen = app->primaryScreen())
            return int(std::lround(vertical ? screen->logicalDotsPerInchY() : screen->logicalDotsPerInchX()));
    return 96;
}

} // namespace

LONG HimetricToPixels(LONG himetric, int dpi)
{
    // MulDiv multiplies in 64 bits and rounds. Example: 2540 himetric at 96 dpi gives 96 pixels.
    return MulDiv(himetric, dpi, kHimetricPerInch);
}
LONG PixelsToHimetric(LONG pixels, int dpi)
{
    // Example: 100 pixels at 96 dpi is 100*2540/96 = 2645.8, rounded to 2646 himetric.
    return MulDiv(pixels, kHimetricPerInch, dpi);
}
int ScreenDpiX()
{
    return ScreenDpi(false);
}
int ScreenDpiY()
{
    return ScreenDpi(true);
}

ControlBase::ControlBase(const ControlClass& description) : class_(description), extent_(description.extent)
{
    // A class with GUID_NULL events gets no event connection point; events_ stays null, and
    // FireEvent then returns true without firing anything.
    if (class_.events != GUID_NULL)
        events_ = &AddConnectionPoint(class_.events);
    // The property notification point is made for every control, so propertyNotify_ is never null
    // afterwards.
    propertyNotify_ = &AddConnectionPoint(IPropertyNotifySink::iid);
}

ControlBase::~ControlBase()
{
    // Detaching first keeps a window whose deletion is put off from reaching this destroyed
    // control. ControlGone then tells the guard that no call out of this identity can run.
    DestroyControlWindow(window_.data());
    CallOut::ControlGone(Identity());
}

void* ControlBase::FindControlInterface(REFIID iid)
{
    // Each Via pairs a base interface with the derived interface named after it in the same entry.
    return com::FindIn<ControlBase, IOleObject, IOleInPlaceObject, com::Via<IOleWindow, IOleInPlaceObject>,
                       IOleInPlaceActiveObject, IOleControl, IViewObjectEx,
                       com::Via<IViewObject2, IViewObjectEx>, com::Via<IViewObject, IViewObjectEx>,
                       IPersistStreamInit, com::Via<IPersist, IPersistStreamInit>, IPersistStorage,
                       IQuickActivate, IProvideClassInfo2, com::Via<IProvideClassInfo, IProvideClassInfo2>,
                       ISpecifyPropertyPages, IConnectionPointContainer>(this, iid);
}

HRESULT ControlBase::GetAmbientProperty(DISPID id, VARIANT* value) const
{
    if (!value)
        return E_POINTER;
    // Cleared first, so the caller's value is empty on every failure path below.
    VariantInit(value);
    // A local reference keeps the site alive if the client lets it go while the ambient answers.
    const CComPtr<IOleClientSite> site = site_;
    if (!site)
        return DISP_E_MEMBERNOTFOUND;
    // The call out opens before QueryClient, because the query already runs container code.
    const CallOut call = const_cast<ControlBase*>(this)->CallOutOfControl();
    CComPtr<IDispatch> ambient;
    if (FAILED(com::QueryClient(site.get(), ambient)))
        return DISP_E_MEMBERNOTFOUND;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // Property get with no arguments, IID{} and locale 0.
    return ambient->Invoke(id, IID{}, 0, DISPATCH_PROPERTYGET, &none, value, nullptr, nullptr);
}

void ControlBase::ReadUserMode()
{
    // Only compared below, never called through.
    const IOleClientSite* asked = site_.get();
    CComVariant mode;
    // Any ambient value that converts to VT_BOOL counts, so a VT_I4 of 1 reads as true; a missing
    // ambient or a failed conversion means false.
    const bool userMode = SUCCEEDED(GetAmbientProperty(DISPID_AMBIENT_USERMODE, &mode)) &&
                          SUCCEEDED(mode.ChangeType(VT_BOOL)) && mode.boolVal != VARIANT_FALSE;
    // A site put in place while this one answered has had its own answer read.
    if (site_.get() == asked)
        userMode_ = userMode;
}

QSize ControlBase::ExtentPixels() const
{
    // Each side is converted with the DPI of its own axis.
    return QSize(HimetricToPixels(extent_.cx, ScreenDpiX()), HimetricToPixels(extent_.cy, ScreenDpiY()));
}

void ControlBase::FireViewChange()
{
    // With a window, Qt only schedules a repaint and no client code runs.
    if (window_) {
        window_->update();
    } else if (viewSink_) {
        // The local copy keeps the sink alive if SetAdvise replaces viewSink_ inside OnViewChange.
        CComPtr<IAdviseSink> sink = viewSink_;
        const CallOut call(Identity(), nullptr);
        // An lindex of -1 stands for the whole view.
        sink->OnViewChange(DVASPECT_CONTENT, -1);
    }
}

bool ControlBase::EventsHeard() const
{
    // Lets a caller skip building arguments when no sink would hear them or events are frozen.
    return events_ && freezeCount_ == 0 && !events_->Sinks().empty();
}

bool ControlBase::FireEvent(DISPID id, std::span<VARIANT> arguments)
{
    // True means the caller may go on; false comes only when a window of the control ended while
    // the sinks ran.
    if (!events_ || freezeCount_ > 0)
        return true;
    // window_ may be null; the call out then guards the control alone.
    const CallOut call(Identity(), window_.data());
    com::FireEvent(*events_, id, arguments);
    return !call.WindowEnded();
}

void ControlBase::SetDirty(bool dirty)
{
    // Setting dirty counts as a change for Save's comparison, while clearing only lowers the flag.
    if (dirty)
        MarkChanged();
    else
        dirty_ = false;
}

void ControlBase::MarkChanged()
{
    dirty_ = true;
    // changes_ only grows; Save compares it before and after writing to notice a change made
    // meanwhile.
    ++changes_;
}

void ControlBase::FireOnChanged(DISPID id)
{
    // Marked before the sinks hear, so a sink that saves from OnChanged sees the control dirty.
    MarkChanged();
    const CallOut call(Identity(), window_.data());
    // Empty sink slots are skipped.
    for (const auto& sink : propertyNotify_->Sinks())
        if (sink)
            static_cast<IPropertyNotifySink*>(sink.get())->OnChanged(id);
}

bool ControlBase::FireOnRequestEdit(DISPID id)
{
    const CallOut call(Identity(), window_.data());
    // The first sink answering S_FALSE vetoes the edit, and the sinks after it are not asked. Any
    // other answer, failures included, allows it.
    for (const auto& sink : propertyNotify_->Sinks())
        if (sink && static_cast<IPropertyNotifySink*>(sink.get())->OnRequestEdit(id) == S_FALSE)
            return false;
    return true;
}

// ---- IOleObject

HRESULT ControlBase::SetClientSite(IOleClientSite* site)
{
    // Letting go of the sites and reading the ambients run the container's code.
    const CallOut call = CallOutOfControl();
    // site_ is replaced first, so ReadUserMode asks the new site. The cached in-place site came
    // from the old one, so it is dropped.
    site_ = site;
    inPlaceSite_.Release();
    ReadUserMode();
    // A site put in place meanwhile has been told to the control by its own call.
    if (site_.get() == site)
        OnClientSiteChanged();
    return S_OK;
}

HRESULT ControlBase::GetClientSite(IOleClientSite** site)
{
    return site_.CopyTo(site);
}

HRESULT ControlBase::Close(DWORD saveOption)
{
    // No window is passed, since InPlaceDeactivate may end the window now. The reference the guard
    // holds keeps the control alive through the sinks' answers.
    const CallOut call(Identity(), nullptr); // the window may end here, at once
    // The container is asked to save only when the caller asked for it and there are unsaved
    // changes.
    if (saveOption == OLECLOSE_SAVEIFDIRTY && dirty_)
        if (const CComPtr<IOleClientSite> site = site_)
            site->SaveObject();
    InPlaceDeactivate();
    // Iterating a copy lets an OnClose answer call Unadvise without disturbing the loop.
    const auto sinks = oleSinks_;
    for (const auto& [cookie, sink] : sinks)
        sink->OnClose();
    return S_OK;
}

HRESULT ControlBase::GetMoniker(DWORD, DWORD, IMoniker** moniker)
{
    // The out-parameter is nulled before reporting no support.
    if (moniker)
        *moniker = nullptr;
    return E_NOTIMPL;
}

HRESULT ControlBase::GetClipboardData(DWORD, IDataObject** data)
{
    if (data)
        *data = nullptr;
    return E_NOTIMPL;
}

HRESULT ControlBase::DoVerb(LONG verb, MSG*, IOleClientSite* site, LONG, HWND, const RECTL* position)
{
    // A site passed here is taken only when none is set; an existing site stays.
    if (site && !site_)
        SetClientSite(site);
    switch (verb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_OPEN:
    case OLEIVERB_INPLACEACTIVATE:
    case OLEIVERB_UIACTIVATE:
        // Every activating verb makes or shows the window, and only OLEIVERB_UIACTIVATE goes on to
        // UI activation.
        return InPlaceActivate(verb, position);
    case OLEIVERB_HIDE:
        // Hiding leaves the control active in place with its window kept.
        if (window_)
            window_->hide();
        return S_OK;
    default:
        // Example: an unknown verb 7 gives OLEOBJ_S_INVALIDVERB, and an unknown negative verb
        // gives E_NOTIMPL.
        return verb > 0 ? OLEOBJ_S_INVALIDVERB : E_NOTIMPL;
    }
}

// The site may answer each of its calls by taking itself back, closing or deactivating the
// control, or activating it itself. After every answer the activation looks at what the
// client left and stops there: the control is then active in a whole window, or not active.
HRESULT ControlBase::InPlaceActivate(LONG verb, const RECTL* position)
{
    // One call out covers the whole activation, so the control outlives every answer of the site.
    const CallOut call = CallOutOfControl();
    const CComPtr<IOleClientSite> site = site_;
    if (!site)
        return E_UNEXPECTED;
    CComPtr<IOleInPlaceSite> inPlace = inPlaceSite_;
    if (!inPlace) {
        // The in-place site is queried once and cached; QueryClient runs the container's code.
        if (const HRESULT hr = com::QueryClient(site.get(), inPlace); FAILED(hr))
            return hr;
        // The client set another client site during the query, so this activation stops.
        if (site_.get() != site.get())
            return E_UNEXPECTED;
        inPlaceSite_ = inPlace;
    }
    // Records whether this activation creates the window, which decides how far to undo below.
    const bool made = !window_;
    if (made)
        if (const HRESULT hr = OpenWindow(call, inPlace.get(), position); FAILED(hr))
            return hr;
    // Shows a window that already existed, for instance one hidden by OLEIVERB_HIDE.
    if (window_)
        window_->show();
    // Without a UI verb, or when already UI-active, activation ends here; success needs a window.
    if (verb != OLEIVERB_UIACTIVATE || uiActive_)
        return window_ ? S_OK : E_UNEXPECTED;
    // Set before the site's answer so that a UIDeactivate called from inside it notifies the site.
    uiActive_ = true;
    inPlace->OnUIActivate();
    if (inPlaceSite_.get() != inPlace.get()) {
        // The site went: no window stays on without it that this activation made.
        if (made)
            InPlaceDeactivate();
        else
            UIDeactivate();
        return E_UNEXPECTED;
    }
    // The answer ended the window or UI-deactivated the control.
    if (!window_ || !uiActive_)
        return E_UNEXPECTED;
    window_->setFocus();
    return S_OK;
}

// The CallOut is unused here; requiring it ensures the caller opened one.
HRESULT ControlBase::OpenWindow(const CallOut&, IOleInPlaceSite* site, const RECTL* position)
{
    // Taking the site back releases inPlaceSite_; a nested activation leaves a window.
    const auto interrupted = [&] { return inPlaceSite_.get() != site || window_; };
    // When interrupted, a window left by a nested activation counts as success.
    const auto stopped = [&] { return window_ ? S_OK : E_UNEXPECTED; };
    // Only S_OK allows activation; S_FALSE counts as a refusal.
    if (site->CanInPlaceActivate() != S_OK)
        return E_FAIL;
    if (interrupted())
        return stopped();
    HWND parentHandle = 0;
    if (const HRESULT hr = site->GetWindow(&parentHandle); FAILED(hr))
        return hr;
    if (interrupted())
        return stopped();
    RECTL place{}, clip{};
    // The size field is filled in for the site; the other fields are output.
    OLEINPLACEFRAMEINFO frameInfo{sizeof frameInfo, FALSE, 0, 0, 0};
    IOleInPlaceFrame* frame = nullptr;
    IOleInPlaceUIWindow* document = nullptr;
    if (const HRESULT hr = site->GetWindowContext(&frame, &document, &place, &clip, &frameInfo); FAILED(hr))
        return hr;
    // Frame and document are released at once, because this control does not use them.
    if (frame)
        reinterpret_cast<IUnknown*>(frame)->Release();
    if (document)
        reinterpret_cast<IUnknown*>(document)->Release();
    if (interrupted())
        return stopped();
    // Looked up after the answers: the client may have ended its window meanwhile.
    QWidget* parent = WindowOfHandle(parentHandle);
    // Window-only: without the container's window there is nowhere to be active.
    if (!parent)
        return E_FAIL;
    // A position given to DoVerb takes the place of the one the site reported.
    if (position)
        place = *position;
    // Checked after the override, so the rectangle actually used is the one validated.
    if (!IsWindowPlace(place))
        return OLE_E_INVALIDRECT;
    QWidget* window = CreateControlWindow(parent);
    // A CreateControlWindow may return null.
    if (!window)
        return E_OUTOFMEMORY;
    // window_ is set before SetControl and OnWindowCreated, so they and the answers below see the
    // new window.
    window_ = window;
    CallOut::SetControl(*window, Identity());
    // IsWindowPlace ensured neither side is negative or overflows.
    window->setGeometry(place.left, place.top, place.right - place.left, place.bottom - place.top);
    OnWindowCreated();
    {
        // A second call out, opened now that window_ holds the new window, around the site's
        // answer.
        const CallOut inWindow = CallOutOfControl();
        site->OnInPlaceActivate();
    }
    // Closed or deactivated in the answer: nothing is left of the activation.
    if (!window_)
        return E_UNEXPECTED;
    // The site was replaced during OnInPlaceActivate, so the window just made is removed.
    if (inPlaceSite_.get() != site) {
        InPlaceDeactivate();
        return E_UNEXPECTED;
    }
    return S_OK;
}

HRESULT ControlBase::EnumVerbs(IEnumOLEVERB** verbs)
{
    if (verbs)
        *verbs = nullptr;
    // The control lists no verbs.
    return OLEOBJ_E_NOVERBS;
}

HRESULT ControlBase::GetUserClassID(CLSID* clsid)
{
    return clsid ? (*clsid = class_.clsid, S_OK) : E_POINTER;
}

HRESULT ControlBase::GetUserType(DWORD, LPOLESTR* type)
{
    if (type)
        *type = nullptr;
    return E_NOTIMPL;
}

HRESULT ControlBase::SetExtent(DWORD aspect, SIZEL* size)
{
    if (aspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    if (!size)
        return E_POINTER;
    // Negative sides are rejected and zero is allowed.
    if (size->cx < 0 || size->cy < 0)
        return E_INVALIDARG;
    // Only a real change marks the control changed and asks for a repaint; repeating the current
    // size does nothing.
    if (size->cx != extent_.cx || size->cy != extent_.cy) {
        extent_ = *size;
        MarkChanged();
        FireViewChange();
    }
    return S_OK;
}

HRESULT ControlBase::GetExtent(DWORD aspect, SIZEL* size)
{
    if (!size)
        return E_POINTER;
    if (aspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    *size = extent_;
    return S_OK;
}

HRESULT ControlBase::Advise(IAdviseSink* sink, DWORD* connection)
{
    if (!sink || !connection)
        return E_POINTER;
    *connection = nextOleSink_++;
    oleSinks_.emplace_back(*connection, sink);
    return S_OK;
}

HRESULT ControlBase::Unadvise(DWORD connection)
{
    // Linear search by cookie; an unknown cookie gives OLE_E_NOCONNECTION.
    for (auto it = oleSinks_.begin(); it != oleSinks_.end(); ++it)
        if (it->first == connection) {
            // Out of the list first: the sink's last Release is the client's code.
            const CComPtr<IAdviseSink> sink = std::move(it->second);
            // The local sink is released on return, after the vector is already consistent.
            oleSinks_.erase(it);
            return S_OK;
        }
    return OLE_E_NOCONNECTION;
}

HRESULT ControlBase::EnumAdvise(IEnumSTATDATA** advise)
{
    if (advise)
        *advise = nullptr;
    return E_NOTIMPL;
}

HRESULT ControlBase::GetMiscStatus(DWORD, DWORD* status)
{
    return status ? (*status = class_.miscStatus, S_OK) : E_POINTER;
}

// ---- in place

HRESULT ControlBase::GetWindow(HWND* window)
{
    if (!window)
        return E_POINTER;
    *window = HandleOfWindow(window_.data());
    // E_FAIL whenever the handle is zero, for instance when the control has no window.
    return *window ? S_OK : E_FAIL;
}

HRESULT ControlBase::InPlaceDeactivate()
{
    // An inactive control has nothing to deactivate, and the site is not told.
    if (!window_)
        return S_OK;
    // No window is passed, since the window ends below at once.
    const CallOut call(Identity(), nullptr); // the window may end here, at once
    UIDeactivate();
    // The site may have answered by deactivating the control itself.
    if (!window_)
        return S_OK;
    // Hook before the window goes, while window_ still points to it.
    OnWindowDestroying();
    DestroyControlWindow(window_.data());
    // window_ is cleared even when the window's deletion is put off until the event loop.
    window_.clear();
    // The site hears only after the window is gone; the local copy keeps it alive through its
    // answer.
    if (const CComPtr<IOleInPlaceSite> site = inPlaceSite_)
        site->OnInPlaceDeactivate();
    return S_OK;
}

HRESULT ControlBase::UIDeactivate()
{
    // The flag is cleared before the call, so a UIDeactivate from the site's answer returns at
    // once.
    if (!uiActive_)
        return S_OK;
    uiActive_ = false;
    const CallOut call = CallOutOfControl();
    if (const CComPtr<IOleInPlaceSite> site = inPlaceSite_)
        site->OnUIDeactivate(FALSE);
    return S_OK;
}

HRESULT ControlBase::SetObjectRects(const RECTL* position, const RECTL*)
{
    if (!position)
        return E_POINTER;
    // A bad rectangle is refused even without a window; the clip rectangle is ignored.
    if (!IsWindowPlace(*position))
        return OLE_E_INVALIDRECT;
    // Without a window the place is accepted and dropped.
    if (window_)
        window_->setGeometry(position->left, position->top, position->right - position->left,
                             position->bottom - position->top);
    return S_OK;
}

// ---- IOleControl

HRESULT ControlBase::GetControlInfo(CONTROLINFO* info)
{
    if (!info)
        return E_POINTER;
    *info = CONTROLINFO{sizeof(CONTROLINFO), 0, 0, 0};
    return S_OK;
}

HRESULT ControlBase::OnAmbientPropertyChange(DISPID id)
{
    // DISPID_UNKNOWN means several ambients changed, so user mode is read again then too.
    if (id == DISPID_AMBIENT_USERMODE || id == DISPID_UNKNOWN)
        ReadUserMode();
    OnAmbientPropertyChanged(id);
    FireViewChange();
    return S_OK;
}

HRESULT ControlBase::FreezeEvents(BOOL freeze)
{
    // Freezes nest; an unfreeze at zero is ignored so the count never goes negative.
    if (freeze)
        ++freezeCount_;
    else if (freezeCount_ > 0)
        --freezeCount_;
    return S_OK;
}

// ---- views

HRESULT ControlBase::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC draw, const RECTL* bounds,
                          const RECTL*, ContinueCallback, uintptr_t)
{
    if (!DrawableAspect(aspect))
        return DV_E_DVASPECT;
    if (!bounds || !WithinWindowRange(*bounds))
        return E_INVALIDARG;
    // A device context whose TECHNOLOGY capability reads zero is refused.
    if (!draw || GetDeviceCaps(draw, TECHNOLOGY) == 0)
        return E_INVALIDARG;
    return OnDraw(draw, *bounds);
}

HRESULT ControlBase::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** colors)
{
    if (colors)
        *colors = nullptr;
    // S_FALSE: the control has no palette.
    return S_FALSE;
}

HRESULT ControlBase::SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink)
{
    // Stored as given; a null sink removes the windowless view notifications of FireViewChange.
    viewAspects_ = aspects;
    viewFlags_ = flags;
    viewSink_ = sink;
    return S_OK;
}

HRESULT ControlBase::GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink)
{
    if (aspects)
        *aspects = viewAspects_;
    if (flags)
        *flags = viewFlags_;
    if (sink) {
        *sink = viewSink_.get();
        // The caller gets its own reference.
        if (*sink)
            (*sink)->AddRef();
    }
    return S_OK;
}

HRESULT ControlBase::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, SIZEL* size)
{
    return GetExtent(aspect, size);
}

HRESULT ControlBase::GetViewStatus(DWORD* status)
{
    // Opaque, matching the window's opaque paint attribute.
    return status ? (*status = VIEWSTATUS_OPAQUE | VIEWSTATUS_SOLIDBKGND, S_OK) : E_POINTER;
}

HRESULT ControlBase::QueryHitPoint(DWORD aspect, const RECTL* bounds, POINTL at, LONG, DWORD* hit)
{
    if (!bounds || !hit)
        return E_POINTER;
    if (aspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    // Half-open bounds: with left 0 and right 10, x 9 hits and x 10 is outside.
    const bool inside =
        at.x >= bounds->left && at.x < bounds->right && at.y >= bounds->top && at.y < bounds->bottom;
    *hit = inside ? HITRESULT_HIT : HITRESULT_OUTSIDE;
    return S_OK;
}

HRESULT ControlBase::QueryHitRect(DWORD aspect, const RECTL* bounds, const RECTL* area, LONG, DWORD* hit)
{
    if (!bounds || !area || !hit)
        return E_POINTER;
    if (aspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    // Edges that only touch do not overlap: an area ending where the bounds begin is outside.
    const bool overlap = area->left < bounds->right && bounds->left < area->right &&
                         area->top < bounds->bottom && bounds->top < area->bottom;
    *hit = overlap ? HITRESULT_HIT : HITRESULT_OUTSIDE;
    return S_OK;
}

void ControlBase::PaintWindow(QWidget& window)
{
    QPainter painter(&window);
    // OnDraw gets a device context over the painter, with bounds at 0,0 in window pixels. The
    // context is deleted while the painter still lives.
    const HDC dc = CreatePainterDC(painter);
    OnDraw(dc, RECTL{0, 0, window.width(), window.height()});
    DeleteDC(dc);
}

QWidget* ControlBase::CreateControlWindow(QWidget* parent)
{
    // The default window, placed in the container's window.
    return new ControlWindow(*this, parent);
}

// ---- persistence

HRESULT ControlBase::GetClassID(CLSID* clsid)
{
    return clsid ? (*clsid = class_.clsid, S_OK) : E_POINTER;
}

HRESULT ControlBase::ReadProperty(const PersistedProperty& property, VARIANT* value)
{
    CComPtr<IDispatch> dispatch;
    // Properties go through the control's own IDispatch, so its property code runs.
    HRESULT hr = Identity()->QueryInterface(IDispatch::iid, dispatch.out());
    if (FAILED(hr))
        return hr;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    if (FAILED(hr = dispatch->Invoke(property.id, IID{}, 0, DISPATCH_PROPERTYGET, &none, value, nullptr,
                                     nullptr)))
        return hr;
    // A value of another type is converted in place to the declared one, for example VT_I2 to
    // VT_I4.
    return value->vt == property.type ? S_OK : VariantChangeType(value, value, 0, property.type);
}

HRESULT ControlBase::WriteProperty(const PersistedProperty& property, VARIANT& value)
{
    CComPtr<IDispatch> dispatch;
    HRESULT hr = Identity()->QueryInterface(IDispatch::iid, dispatch.out());
    if (FAILED(hr))
        return hr;
    // Property puts need DISPID_PROPERTYPUT as the single named argument.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&value, &named, 1, 1};
    // Object values are put by reference first.
    const WORD kind =
        (value.vt == VT_DISPATCH || value.vt == VT_UNKNOWN) ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT;
    hr = dispatch->Invoke(property.id, IID{}, 0, kind, &params, nullptr, nullptr, nullptr);
    // Objects are put by value where the control offers no put by reference.
    if (hr == DISP_E_MEMBERNOTFOUND && kind == DISPATCH_PROPERTYPUTREF)
        hr =
            dispatch->Invoke(property.id, IID{}, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
    return hr;
}

HRESULT ControlBase::Save(IStream* stream, BOOL clearDirty)
{
    if (!stream)
        return E_POINTER;
    // The whole state is read before the first write: the client's stream may change the
    // control while it writes, and what it holds stays one state.
    std::vector<CComVariant> values(class_.properties.size());
    for (size_t i = 0; i < values.size(); ++i)
        if (const HRESULT hr = ReadProperty(class_.properties[i], &values[i]); FAILED(hr))
            return hr;
    const SIZEL extent = extent_;
    // Taken before the first write, so the saved extent and the change count belong to the same
    // state as the values.
    const uint64_t changes = changes_;
    const CallOut call = CallOutOfControl();
    // Stream layout: version DWORD, extent cx, extent cy, then one variant per property in
    // class_.properties order, the order Load reads back.
    const DWORD version = kPropertyMapVersion;
    HRESULT hr = WriteExact(call, stream, &version, sizeof version);
    if (SUCCEEDED(hr))
        hr = WriteExact(call, stream, &extent.cx, sizeof extent.cx);
    if (SUCCEEDED(hr))
        hr = WriteExact(call, stream, &extent.cy, sizeof extent.cy);
    // Stops at the first failed write, leaving a partial stream and the dirty flag unchanged.
    for (size_t i = 0; i < values.size() && SUCCEEDED(hr); ++i)
        hr = WriteVariantToStream(call, stream, values[i]);
    // A change made while the stream wrote is not in what it holds.
    if (SUCCEEDED(hr) && clearDirty && changes_ == changes)
        dirty_ = false;
    return hr;
}

HRESULT ControlBase::Load(IStream* stream)
{
    if (!stream)
        return E_POINTER;
    DWORD version = 0;
    SIZEL extent{};
    std::vector<CComVariant> values(class_.properties.size());
    HRESULT hr = S_OK;
    {
        const CallOut call = CallOutOfControl();
        hr = ReadExact(call, stream, &version, sizeof version);
        // A stream of another layout version is refused before anything else is read.
        if (SUCCEEDED(hr) && version != kPropertyMapVersion)
            hr = E_FAIL;
        if (SUCCEEDED(hr))
            hr = ReadExact(call, stream, &extent.cx, sizeof extent.cx);
        if (SUCCEEDED(hr))
            hr = ReadExact(call, stream, &extent.cy, sizeof extent.cy);
        // Negative sides are refused, as SetExtent refuses them.
        if (SUCCEEDED(hr) && (extent.cx < 0 || extent.cy < 0))
            hr = E_FAIL;
        for (size_t i = 0; i < values.size() && SUCCEEDED(hr); ++i) {
            hr = ReadVariantFromStream(call, stream, &values[i]);
            // Load requires exactly the declared type, while ReadProperty converts to it.
            if (SUCCEEDED(hr) && values[i].vt != class_.properties[i].type)
                hr = DISP_E_TYPEMISMATCH;
        }
    }
    // The subclass may still refuse the values before any of them is put.
    if (SUCCEEDED(hr))
        hr = CheckLoadedProperties(values);
    if (FAILED(hr))
        return hr;

    // Everything read: apply, keeping what was there to put back if a put fails.
    std::vector<CComVariant> before(values.size());
    // A property whose read fails stays VT_EMPTY and is skipped when restoring.
    for (size_t i = 0; i < values.size(); ++i)
        ReadProperty(class_.properties[i], &before[i]);
    for (size_t i = 0; i < values.size(); ++i) {
        if (FAILED(hr = WriteProperty(class_.properties[i], values[i]))) {
            // Restores in reverse, from i-1 down to 0: a failure at i 2 puts back property 1, then
            // 0. Property i itself is not put back.
            for (size_t j = i; j-- > 0;)
                if (before[j].vt != VT_EMPTY)
                    WriteProperty(class_.properties[j], before[j]);
            return hr;
        }
    }
    // Extent and a clean flag are taken only once every put has succeeded.
    extent_ = extent;
    dirty_ = false;
    FireViewChange();
    return S_OK;
}

HRESULT ControlBase::GetSizeMax(ULARGE_INTEGER* size)
{
    if (!size)
        return E_POINTER;
    // Zeroed so that the caller never reads an unset size.
    size->QuadPart = 0;
    return E_NOTIMPL;
}

HRESULT ControlBase::InitNew()
{
    // Only the dirty flag changes; properties keep their values.
    dirty_ = false;
    return S_OK;
}

HRESULT ControlBase::InitNew(IStorage*)
{
    return InitNew();
}

HRESULT ControlBase::Load(IStorage* storage)
{
    if (!storage)
        return E_POINTER;
    const CallOut call = CallOutOfControl();
    CComPtr<IStream> contents;
    // The control's state lives in a stream named Contents of the storage.
    const HRESULT hr =
        storage->OpenStream(u"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &contents);
    return FAILED(hr) ? hr : Load(contents);
}

HRESULT ControlBase::Save(IStorage* storage, BOOL)
{
    if (!storage)
        return E_POINTER;
    const CallOut call = CallOutOfControl();
    CComPtr<IStream> contents;
    const HRESULT hr = storage->CreateStream(u"Contents", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                             0, 0, &contents);
    // The BOOL argument is ignored; the stream save is always asked to clear the dirty flag.
    return FAILED(hr) ? hr : Save(contents, TRUE);
}

// ---- quick activation and class information

HRESULT ControlBase::QuickActivate(QACONTAINER* container, QACONTROL* control)
{
    if (!container || !control)
        return E_POINTER;
    // Structures smaller than this version's are refused.
    if (container->cbSize < sizeof(QACONTAINER) || control->cbSize < sizeof(QACONTROL))
        return E_INVALIDARG;
    // The container's site, sinks and their queries are its code.
    const CallOut call = CallOutOfControl();
    // SetClientSite's own call out nests inside this one and only counts.
    SetClientSite(container->pClientSite);
    if (container->pAdviseSink)
        SetAdvise(DVASPECT_CONTENT, 0, container->pAdviseSink);
    control->dwMiscStatus = class_.miscStatus;
    control->dwViewStatus = VIEWSTATUS_OPAQUE | VIEWSTATUS_SOLIDBKGND;
    // Cookies stay zero unless an Advise below fills them in.
    control->dwEventCookie = 0;
    control->dwPropNotifyCookie = 0;
    control->dwPointerActivationPolicy = 0;
    if (container->pPropertyNotifySink)
        propertyNotify_->Advise(container->pPropertyNotifySink, &control->dwPropNotifyCookie);
    // Event sinks are connected only when the class declares an events interface.
    if (container->pUnkEventSink && events_)
        events_->Advise(container->pUnkEventSink, &control->dwEventCookie);
    return S_OK;
}

HRESULT ControlBase::GetPages(CAUUID* pages)
{
    if (!pages)
        return E_POINTER;
    // Distinct pages in the order of first appearance: pages A, B, A give A, B.
    std::vector<GUID> found;
    for (const PersistedProperty& property : class_.properties)
        if (property.page && std::find(found.begin(), found.end(), *property.page) == found.end())
            found.push_back(*property.page);
    pages->cElems = 0;
    pages->pElems = nullptr;
    // No pages: success with an empty array.
    if (found.empty())
        return S_OK;
    // The caller frees the array with CoTaskMemFree.
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(found.size() * sizeof(GUID)));
    if (!pages->pElems)
        return E_OUTOFMEMORY;
    std::copy(found.begin(), found.end(), pages->pElems);
    pages->cElems = ULONG(found.size());
    return S_OK;
}

HRESULT ControlBase::GetClassInfo(ITypeInfo** info)
{
    if (info)
        *info = nullptr;
    return E_NOTIMPL;
}

HRESULT ControlBase::GetGUID(DWORD kind, GUID* guid)
{
    if (!guid)
        return E_POINTER;
    *guid = GUID_NULL;
    // On every failure the GUID is left as GUID_NULL.
    if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID)
        return E_INVALIDARG;
    if (!events_)
        return E_FAIL;
    *guid = class_.events;
    return S_OK;
}

} // namespace uilib
