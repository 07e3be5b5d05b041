/*
 * Hosts one OLE control inside a Qt widget: HostSite is the container side the control talks to,
 * and ControlHost creates or takes the control, connects it to the site, starts it and keeps it
 * sized to the widget. Host wires a control to the site, starts it and activates it in place, and
 * only then stores it in control_. ReleaseControl undoes this in the opposite order. The site is
 * reference counted apart from the widget and reaches it through its host field. The destructor
 * clears that field, so a site the control still holds answers without a window.
 */
#include "uilib/control/control_host.h"

#include "com/object.h"
#include "com/runtime.h"
#include "com/undo.h"
#include "uilib/control/control_base.h"
#include "uilib/control/window_handle.h"

#include <QResizeEvent>

#include <map>
#include <utility>
#include <vector>

namespace uilib
{

// The control's client site: in-place site over the host widget, ambient properties
// through IDispatch, services, and the view's advise sink. It may outlive the host while
// the control still holds it; it then answers without a window.
class HostSite : public com::ObjectRoot,
                 public IOleClientSite,
                 public IOleInPlaceSite,
                 public IOleControlSite,
                 public IDispatch,
                 public IServiceProvider,
                 public IAdviseSink
{
  public:
    // IOleWindow is answered through the IOleInPlaceSite base, which derives from it, so both
    // requests return the same pointer.
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<HostSite, IOleClientSite, IOleInPlaceSite, com::Via<IOleWindow, IOleInPlaceSite>,
                           IOleControlSite, IDispatch, IServiceProvider, IAdviseSink>(this, iid);
    }

    // Null once the ControlHost is destroyed; every method that needs the widget checks it first.
    ControlHost* host = nullptr;
    // Read by Invoke and filled by the constructor's defaults and by SetAmbientProperty.
    std::map<DISPID, CComVariant> ambients;
    // AddService keeps at most one entry per service id; each CComPtr holds a reference to its
    // provider.
    std::vector<std::pair<GUID, CComPtr<IUnknown>>> services;

    // IOleClientSite
    HRESULT SaveObject() override { return S_OK; }
    // The out pointers are cleared before failing, so a caller never reads an uninitialized
    // interface.
    HRESULT GetMoniker(DWORD, DWORD, IMoniker** moniker) override
    {
        if (moniker)
            *moniker = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetContainer(IOleContainer** container) override
    {
        if (container)
            *container = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT ShowObject() override { return S_OK; }
    HRESULT OnShowWindow(BOOL) override { return S_OK; }
    HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow, IOleInPlaceSite
    HRESULT GetWindow(HWND* window) override
    {
        if (!window)
            return E_POINTER;
        *window = HandleOfWindow(host);
        // E_FAIL when no handle comes back.
        return *window ? S_OK : E_FAIL;
    }
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    // S_FALSE refuses activation once the host is gone.
    HRESULT CanInPlaceActivate() override { return host ? S_OK : S_FALSE; }
    HRESULT OnInPlaceActivate() override { return S_OK; }
    HRESULT OnUIActivate() override { return S_OK; }
    HRESULT GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, RECTL* position,
                             RECTL* clip, OLEINPLACEFRAMEINFO* info) override
    {
        // Only info may be null; the other outputs are required.
        if (!frame || !document || !position || !clip)
            return E_POINTER;
        *frame = nullptr;
        *document = nullptr;
        // Position and clip both cover the whole widget: a 300 by 200 widget gives {0, 0, 300,
        // 200}, and with no host both are empty.
        const RECTL all{0, 0, host ? host->width() : 0, host ? host->height() : 0};
        *position = all;
        *clip = all;
        if (info) {
            info->fMDIApp = FALSE;
            info->hwndFrame = HandleOfWindow(host ? host->window() : nullptr);
            info->haccel = 0;
            info->cAccelEntries = 0;
        }
        return S_OK;
    }
    HRESULT Scroll(SIZEL) override { return E_NOTIMPL; }
    HRESULT OnUIDeactivate(BOOL) override { return S_OK; }
    HRESULT OnInPlaceDeactivate() override { return S_OK; }
    HRESULT DiscardUndoState() override { return S_OK; }
    HRESULT DeactivateAndUndo() override { return S_OK; }
    HRESULT OnPosRectChange(const RECTL*) override { return S_OK; }

    // IOleControlSite
    HRESULT OnControlInfoChanged() override { return S_OK; }
    HRESULT LockInPlaceActive(BOOL) override { return S_OK; }
    HRESULT GetExtendedControl(IDispatch** control) override
    {
        if (control)
            *control = nullptr;
        return E_NOTIMPL;
    }
    HRESULT TransformCoords(POINTL*, void*, DWORD) override { return E_NOTIMPL; }
    // S_FALSE says the container took no accelerator, so the control handles the key itself.
    HRESULT TranslateAccelerator(MSG*, DWORD) override { return S_FALSE; }
    HRESULT OnFocus(BOOL) override { return S_OK; }
    HRESULT ShowPropertyFrame() override { return E_NOTIMPL; }

    // IDispatch: the ambient properties, gets only.
    HRESULT GetTypeInfoCount(UINT* count) override { return count ? (*count = 0, S_OK) : E_POINTER; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override
    {
        if (info)
            *info = nullptr;
        return DISP_E_BADINDEX;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                   UINT*) override
    {
        // Ambients can only be read: puts and method calls fail as unknown members.
        if (!(flags & DISPATCH_PROPERTYGET))
            return DISP_E_MEMBERNOTFOUND;
        const auto found = ambients.find(id);
        if (found == ambients.end())
            return DISP_E_MEMBERNOTFOUND;
        if (!result)
            return E_POINTER;
        // The stored value is copied, so the caller owns the result and the map entry stays
        // unchanged.
        return VariantCopy(result, &found->second);
    }

    // IServiceProvider
    HRESULT QueryService(REFGUID service, REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // The first entry with the id answers; since ids are unique it is the only one, and its
        // QueryInterface result passes straight through.
        for (const auto& [id, provider] : services)
            if (id == service)
                return provider->QueryInterface(iid, object);
        return E_NOINTERFACE;
    }

    // IAdviseSink: a view change without a window repaints the host.
    void OnDataChange(FORMATETC*, STGMEDIUM*) override {}
    // The host repaints itself on a view change.
    void OnViewChange(DWORD, LONG) override
    {
        if (host)
            host->update();
    }
    void OnRename(IUnknown*) override {}
    void OnSave() override {}
    void OnClose() override {}
};

ControlHost::ControlHost(QWidget* parent) : QWidget(parent)
{
    com::Object<HostSite>* site = nullptr;
    // The site is reference counted; the AddRef is the host's one reference, given back in the
    // destructor.
    com::Object<HostSite>::Make(&site);
    site->AddRef();
    hostSite_ = site;
    hostSite_->host = this;
    // Defaults that every control sees until SetAmbientProperty changes them.
    hostSite_->ambients[DISPID_AMBIENT_USERMODE] = CComVariant(true);
    hostSite_->ambients[DISPID_AMBIENT_UIDEAD] = CComVariant(false);
    hostSite_->ambients[DISPID_AMBIENT_SHOWGRABHANDLES] = CComVariant(false);
    hostSite_->ambients[DISPID_AMBIENT_SHOWHATCHING] = CComVariant(false);
    hostSite_->ambients[DISPID_AMBIENT_DISPLAYASDEFAULT] = CComVariant(false);
    hostSite_->ambients[DISPID_AMBIENT_MESSAGEREFLECT] = CComVariant(false);
    hostSite_->ambients[DISPID_AMBIENT_SUPPORTSMNEMONICS] = CComVariant(true);
    hostSite_->ambients[DISPID_AMBIENT_LOCALEID] = CComVariant(LONG(0x0409));
    hostSite_->ambients[DISPID_AMBIENT_DISPLAYNAME] = CComVariant(u"");
    hostSite_->ambients[DISPID_AMBIENT_BACKCOLOR] = CComVariant(LONG(0x80000005)); // the window colour
    hostSite_->ambients[DISPID_AMBIENT_FORECOLOR] = CComVariant(LONG(0x80000008)); // the window-text colour
    hostSite_->ambients[DISPID_AMBIENT_APPEARANCE] = CComVariant(LONG(1));
    // Controls that record undo steps find the container's manager among the services.
    CComPtr<IOleUndoManager> undo;
    // If the manager cannot be created, the service is simply not offered.
    if (SUCCEEDED(CreateOleUndoManager(&undo)))
        AddService(SID_SOleUndoManager, undo);
}

ControlHost::~ControlHost()
{
    // The control is closed and loses its site while the site still points at the widget; only
    // after that is host cleared.
    ReleaseControl();
    hostSite_->host = nullptr;
    // Cast to one base, because several bases each bring their own Release.
    static_cast<IOleClientSite*>(hostSite_)->Release();
}

HRESULT ControlHost::CreateControl(std::u16string_view classIdOrProgId, IStream* state)
{
    // Any previous control goes first, so every failure below leaves the host empty.
    ReleaseControl();
    const std::u16string text(classIdOrProgId);
    CLSID clsid{};
    HRESULT hr = CLSIDFromString(text.c_str(), &clsid);
    if (FAILED(hr))
        return hr;
    CComPtr<IUnknown> control;
    // Only in-process servers are created, so the control lives in this process.
    if (FAILED(hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IUnknown::iid, control.out())))
        return hr;
    // made is true, so Host starts the control itself (InitNew or Load).
    return Host(control, state, true);
}

HRESULT ControlHost::AttachControl(IUnknown* control)
{
    // made is false: a control that was attached is neither initialized nor loaded again, and
    // giving it a state is an error.
    return Host(control, nullptr, false);
}

HRESULT ControlHost::Host(IUnknown* control, IStream* state, bool made)
{
    if (!control)
        return E_POINTER;
    // The extra reference keeps a control alive if it is the one hosted now, since ReleaseControl
    // would otherwise drop it before it is re-hosted.
    CComPtr<IUnknown> keep(control);
    ReleaseControl();
    CComPtr<IOleObject> object;
    HRESULT hr = control->QueryInterface(IOleObject::iid, object.out());
    if (FAILED(hr))
        return hr;

    // The site first (the control reads its ambients there), by quick activation when offered.
    CComPtr<IQuickActivate> quick;
    // Quick activation hands over the client site, advise sink and service provider in one call.
    if (SUCCEEDED(control->QueryInterface(IQuickActivate::iid, quick.out()))) {
        QACONTAINER container{};
        container.cbSize = sizeof container;
        container.pClientSite = hostSite_;
        container.pAdviseSink = hostSite_;
        container.pServiceProvider = hostSite_;
        QACONTROL answer{};
        answer.cbSize = sizeof answer;
        hr = quick->QuickActivate(&container, &answer);
    } else {
        hr = E_NOINTERFACE;
    }
    // Without quick activation, or when it fails, the site and the view advise are set one by one.
    if (FAILED(hr)) {
        if (FAILED(hr = object->SetClientSite(hostSite_)))
            return hr;
        if (CComPtr<IViewObject> view; SUCCEEDED(control->QueryInterface(IViewObject::iid, view.out())))
            view->SetAdvise(DVASPECT_CONTENT, 0, hostSite_);
    }

    // A loaded state brings its own extent; a new control takes the host's size, before it
    // starts new so that it starts unchanged.
    if (!state && width() > 0 && height() > 0) {
        // The extent is in HIMETRIC: 100 pixels at 96 dpi is about 2646 units.
        SIZEL extent{PixelsToHimetric(width(), logicalDpiX()), PixelsToHimetric(height(), logicalDpiY())};
        object->SetExtent(DVASPECT_CONTENT, &extent);
    }
    // A control made here starts new or loads; one made elsewhere was already started.
    CComPtr<IPersistStreamInit> persist;
    hr = S_OK;
    // A made control without IPersistStreamInit and no state simply skips this step with hr S_OK.
    // The same control given a state fails.
    if (made && SUCCEEDED(control->QueryInterface(IPersistStreamInit::iid, persist.out())))
        hr = state ? persist->Load(state) : persist->InitNew();
    else if (state)
        hr = E_NOINTERFACE;
    if (SUCCEEDED(hr)) {
        const RECTL all{0, 0, width(), height()};
        // The control is activated in place over the host's own window, filling the whole widget.
        hr = object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, hostSite_, 0, HandleOfWindow(this), &all);
    }
    // The control is closed and detached before control_ is set, so a failed control is never
    // kept.
    if (FAILED(hr)) {
        object->Close(OLECLOSE_NOSAVE);
        object->SetClientSite(nullptr);
        return hr;
    }
    control_ = object;
    return S_OK;
}

void ControlHost::ReleaseControl()
{
    if (!control_)
        return;
    // The member is emptied first, so a call back into the host during Close sees no control.
    CComPtr<IOleObject> control = std::move(control_);
    control_.Release();
    // Close first, then the advise and then the site are removed, so the control stops calling
    // back before it loses its site.
    control->Close(OLECLOSE_NOSAVE);
    if (CComPtr<IViewObject> view; SUCCEEDED(control->QueryInterface(IViewObject::iid, view.out())))
        view->SetAdvise(DVASPECT_CONTENT, 0, nullptr);
    control->SetClientSite(nullptr);
}

HRESULT ControlHost::QueryControl(REFIID iid, void** object) const
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // With no control the result is E_NOINTERFACE and *object is null.
    return control_ ? control_->QueryInterface(iid, object) : E_NOINTERFACE;
}

QWidget* ControlHost::ControlWindow() const
{
    CComPtr<IOleInPlaceObject> inPlace;
    HWND window = 0;
    // When the control is not active or has no window, window stays 0.
    if (control_ && SUCCEEDED(QueryControl(IOleInPlaceObject::iid, inPlace.out())))
        inPlace->GetWindow(&window);
    return WindowOfHandle(window);
}

void ControlHost::SetAmbientProperty(DISPID id, const VARIANT& value)
{
    // The value is stored even with no control, so a control hosted later reads it as an ambient.
    hostSite_->ambients[id] = CComVariant(value);
    // Empty when there is no control or it lacks IOleControl; the notice is then skipped.
    if (CComPtr<IOleControl> control = Control<IOleControl>())
        control->OnAmbientPropertyChange(id);
}

void ControlHost::AddService(REFGUID service, IUnknown* provider)
{
    auto& services = hostSite_->services;
    // An existing provider for the id is removed first, so a null provider only removes the
    // service.
    for (auto it = services.begin(); it != services.end(); ++it)
        if (it->first == service) {
            services.erase(it);
            break;
        }
    if (provider)
        services.emplace_back(service, provider);
}

void ControlHost::resizeEvent(QResizeEvent* event)
{
    // The base handles the event first; then the control takes the new size.
    QWidget::resizeEvent(event);
    PlaceControl();
}

void ControlHost::PlaceControl()
{
    if (!control_)
        return;
    // The HIMETRIC extent and the in-place rectangles are both updated, so the control's logical
    // size and its window match the widget.
    SIZEL extent{PixelsToHimetric(width(), logicalDpiX()), PixelsToHimetric(height(), logicalDpiY())};
    control_->SetExtent(DVASPECT_CONTENT, &extent);
    const RECTL all{0, 0, width(), height()};
    if (CComPtr<IOleInPlaceObject> inPlace = Control<IOleInPlaceObject>())
        inPlace->SetObjectRects(&all, &all);
}

} // namespace uilib
