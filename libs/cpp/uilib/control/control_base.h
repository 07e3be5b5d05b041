#pragma once
// The framework a windowed control stands on: the standard control interfaces over a few
// decisions of the control's own. A control is a COM class that derives from ControlBase
// beside its dual interface, names its class (class id, event interface, persisted
// properties, first extent) and draws itself on a device context:
//
//     class Lamp : public com::ModuleObjectRoot,
//                  public com::DispatchImpl<ILamp, lampTable>,
//                  public uilib::ControlBase
//     {
//     public:
//         Lamp() : ControlBase(lampClass) {}
//         void* FindInterface(REFIID iid)
//         {
//             if (void* own = com::FindIn<Lamp, ILamp, com::Via<IDispatch, ILamp>>(this, iid))
//                 return own;
//             return FindControlInterface(iid);
//         }
//     protected:
//         HRESULT OnDraw(HDC dc, const RECTL& bounds) override;   // on any device
//     };
//
// The control's window is a Qt widget made inside the container's window when the
// container activates the control in place (its site's window is a handle of the window
// table); it paints through OnDraw and hands its events to OnWindowEvent first. Without a
// window (printing, pictures) the container calls IViewObject::Draw, which calls OnDraw
// on the device context it is given: a widget's, an image's, a PDF's or a metafile's
// (GetDeviceCaps TECHNOLOGY tells them apart).
//
// Persistence: the property map lists the properties saved, read with their gets and
// applied with their puts through the control's own IDispatch. Stream form: the 32-bit
// version 0x0300, the extent's width and height (32-bit HIMETRIC), then each property as a
// VARIANT (variant_stream.h). IPersistStorage keeps the same bytes in the stream
// "Contents". A load reads and checks everything before it applies anything, and puts
// back what it had applied when a put fails, so a damaged stream leaves the control as it
// was; a save reads every property before it writes, so what the stream holds is one state.
//
// What the container hands the control (its sites, ambient properties, advise sinks, the
// streams and storages it saves and loads through) is the client's code: every call of it
// runs inside a CallOut (call_out.h) through a reference held for the call, and the
// command looks at what the client left after each answer. An activation whose site takes
// itself back, closes or deactivates the control in an answer stops there, the control
// then not active, or active in a whole window.
//
// ISpecifyPropertyPages offers the pages the property map names. Not offered: windowless
// activation (controls here always have a window), IDataObject and property bags.
//
// Without type information at run time, IProvideClassInfo::GetClassInfo answers
// E_NOTIMPL; IProvideClassInfo2::GetGUID answers the default event interface.
#include "uilib/control/call_out.h"

#include "com/connection_point.h"
#include "com/ole.h"
#include "com/ptr.h"

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <cstdint>
#include <span>
#include <vector>

class QEvent;

namespace uilib
{

struct PersistedProperty {
    const char16_t* name;
    DISPID id;
    VARTYPE type;                // the type saved and expected back
    const CLSID* page = nullptr; // the property page that edits it, offered by ISpecifyPropertyPages
};

struct ControlClass {
    CLSID clsid;
    IID events; // GUID_NULL: no events
    std::span<const PersistedProperty> properties;
    SIZEL extent; // first extent, HIMETRIC
    DWORD miscStatus = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT |
                       OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST;
};

inline constexpr DWORD kPropertyMapVersion = 0x0300;

// HIMETRIC (hundredths of a millimetre) and pixels at a resolution in dots per inch.
LONG HimetricToPixels(LONG himetric, int dpi);
LONG PixelsToHimetric(LONG pixels, int dpi);
// The screen's resolution in dots per inch.
int ScreenDpiX();
int ScreenDpiY();

class ControlBase : public IOleObject,
                    public IOleInPlaceObject,
                    public IOleInPlaceActiveObject,
                    public IOleControl,
                    public IViewObjectEx,
                    public IPersistStreamInit,
                    public IPersistStorage,
                    public IQuickActivate,
                    public IProvideClassInfo2,
                    public ISpecifyPropertyPages,
                    public com::BasicConnectionPointContainerImpl<com::ObjectRoot>
{
  public:
    explicit ControlBase(const ControlClass& description);
    virtual ~ControlBase();
    ControlBase(const ControlBase&) = delete;
    ControlBase& operator=(const ControlBase&) = delete;

    // The framework's interfaces, for the control's FindInterface.
    void* FindControlInterface(REFIID iid);

    // The container's ambient UserMode as read when the site was set (or changed); false
    // without a site or without the ambient.
    bool UserMode() const { return userMode_; }
    // An ambient property of the container; DISP_E_MEMBERNOTFOUND without a site.
    HRESULT GetAmbientProperty(DISPID id, VARIANT* value) const;
    IOleClientSite* ClientSite() const { return site_.get(); }
    // The control's own window while it is active in place, else null.
    QWidget* Window() const { return window_.data(); }
    bool InPlaceActive() const { return !window_.isNull(); }
    SIZEL Extent() const { return extent_; }
    // The extent in screen pixels.
    QSize ExtentPixels() const;

    // The guard of a call out of the control made by a helper of its own (call_out.h).
    CallOut CallOutOfControl() { return CallOut(Identity(), window_.data()); }

    // Repaints: the window when there is one, else the container hears that the view changed.
    void FireViewChange();
    // Raises an event on the control's event interface (nothing while events are frozen);
    // the control keeps itself alive meanwhile, so a sink may release it. False when the
    // client ended the control's window meanwhile: what the event came before stops there.
    bool FireEvent(DISPID id, std::span<VARIANT> arguments = {});
    // Property notifications: OnChanged marks the control changed; OnRequestEdit is false
    // when a sink refuses the edit.
    void FireOnChanged(DISPID id);
    bool FireOnRequestEdit(DISPID id);
    void SetDirty(bool dirty);
    bool Dirty() const { return dirty_; }
    bool EventsFrozen() const { return freezeCount_ > 0; }
    // Whether an event raised now reaches a sink: one is advised and events are not frozen.
    bool EventsHeard() const;

    // IOleObject
    HRESULT SetClientSite(IOleClientSite* site) override;
    HRESULT GetClientSite(IOleClientSite** site) override;
    HRESULT SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    HRESULT Close(DWORD saveOption) override;
    HRESULT SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    HRESULT GetMoniker(DWORD, DWORD, IMoniker** moniker) override;
    HRESULT InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    HRESULT GetClipboardData(DWORD, IDataObject** data) override;
    HRESULT DoVerb(LONG verb, MSG* message, IOleClientSite* site, LONG index, HWND parent,
                   const RECTL* position) override;
    HRESULT EnumVerbs(IEnumOLEVERB** verbs) override;
    HRESULT Update() override { return S_OK; }
    HRESULT IsUpToDate() override { return S_OK; }
    HRESULT GetUserClassID(CLSID* clsid) override;
    HRESULT GetUserType(DWORD, LPOLESTR* type) override;
    HRESULT SetExtent(DWORD aspect, SIZEL* size) override;
    HRESULT GetExtent(DWORD aspect, SIZEL* size) override;
    HRESULT Advise(IAdviseSink* sink, DWORD* connection) override;
    HRESULT Unadvise(DWORD connection) override;
    HRESULT EnumAdvise(IEnumSTATDATA** advise) override;
    HRESULT GetMiscStatus(DWORD aspect, DWORD* status) override;
    HRESULT SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    // IOleWindow, IOleInPlaceObject, IOleInPlaceActiveObject
    HRESULT GetWindow(HWND* window) override;
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT InPlaceDeactivate() override;
    HRESULT UIDeactivate() override;
    HRESULT SetObjectRects(const RECTL* position, const RECTL* clip) override;
    HRESULT ReactivateAndUndo() override { return E_NOTIMPL; }
    HRESULT TranslateAccelerator(MSG*) override { return S_FALSE; }
    HRESULT OnFrameWindowActivate(BOOL) override { return S_OK; }
    HRESULT OnDocWindowActivate(BOOL) override { return S_OK; }
    HRESULT ResizeBorder(const RECTL*, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    HRESULT EnableModeless(BOOL) override { return S_OK; }

    // IOleControl
    HRESULT GetControlInfo(CONTROLINFO* info) override;
    HRESULT OnMnemonic(MSG*) override { return E_NOTIMPL; }
    HRESULT OnAmbientPropertyChange(DISPID id) override;
    HRESULT FreezeEvents(BOOL freeze) override;

    // IViewObject, IViewObject2, IViewObjectEx
    HRESULT Draw(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* target, HDC targetDevice,
                 HDC draw, const RECTL* bounds, const RECTL* metafileBounds, ContinueCallback proceed,
                 uintptr_t proceedArgument) override;
    HRESULT GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** colors) override;
    HRESULT Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
    HRESULT Unfreeze(DWORD) override { return E_NOTIMPL; }
    HRESULT SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) override;
    HRESULT GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) override;
    HRESULT GetExtent(DWORD aspect, LONG index, DVTARGETDEVICE* target, SIZEL* size) override;
    HRESULT GetRect(DWORD, RECTL*) override { return E_NOTIMPL; }
    HRESULT GetViewStatus(DWORD* status) override;
    HRESULT QueryHitPoint(DWORD aspect, const RECTL* bounds, POINTL location, LONG, DWORD* hit) override;
    HRESULT QueryHitRect(DWORD aspect, const RECTL* bounds, const RECTL* location, LONG, DWORD* hit) override;
    HRESULT GetNaturalExtent(DWORD, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO*, SIZEL*) override
    {
        return E_NOTIMPL;
    }

    // IPersist, IPersistStreamInit, IPersistStorage
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;
    HRESULT GetSizeMax(ULARGE_INTEGER* size) override;
    HRESULT InitNew() override;
    HRESULT InitNew(IStorage* storage) override;
    HRESULT Load(IStorage* storage) override;
    HRESULT Save(IStorage* storage, BOOL sameAsLoad) override;
    HRESULT SaveCompleted(IStorage*) override { return S_OK; }
    HRESULT HandsOffStorage() override { return S_OK; }

    // IQuickActivate
    HRESULT QuickActivate(QACONTAINER* container, QACONTROL* control) override;
    HRESULT SetContentExtent(SIZEL* size) override { return SetExtent(DVASPECT_CONTENT, size); }
    HRESULT GetContentExtent(SIZEL* size) override { return GetExtent(DVASPECT_CONTENT, size); }

    // IProvideClassInfo, IProvideClassInfo2
    HRESULT GetClassInfo(ITypeInfo** info) override;
    HRESULT GetGUID(DWORD kind, GUID* guid) override;

    // ISpecifyPropertyPages: the pages the property map names, each once.
    HRESULT GetPages(CAUUID* pages) override;

    // For the control's default window: paints it through OnDraw. A control whose window
    // is covered by windows of its own paints nothing there.
    virtual void PaintWindow(QWidget& window);
    bool WindowEvent(QEvent* event) { return OnWindowEvent(event); }

  protected:
    // Draws the control into `bounds` of the device context (in its units).
    virtual HRESULT OnDraw(HDC dc, const RECTL& bounds) = 0;
    // Makes the control's window inside the container's; the default window paints
    // through OnDraw and gives its events to OnWindowEvent.
    virtual QWidget* CreateControlWindow(QWidget* parent);
    // An event of the control's window, before the window's own handling; true when taken.
    virtual bool OnWindowEvent(QEvent*) { return false; }
    // After the site is stored (UserMode already read) and after ambient changes.
    virtual void OnClientSiteChanged() {}
    virtual void OnAmbientPropertyChanged(DISPID) {}
    // After the window is made, and before it goes.
    virtual void OnWindowCreated() {}
    virtual void OnWindowDestroying() {}
    // A load has read and type-checked every property value (in property-map order) and
    // applies nothing while this fails: values that no control of the class can hold as a
    // whole make the load fail with the control as it was.
    virtual HRESULT CheckLoadedProperties(std::span<const CComVariant>) { return S_OK; }

    IUnknown* Identity() { return static_cast<IOleObject*>(this); }
    using ConnectionPoint = com::BasicConnectionPoint<com::ObjectRoot>;
    ConnectionPoint* EventPoint() const { return events_; }

  private:
    HRESULT InPlaceActivate(LONG verb, const RECTL* position);
    // Makes the window inside the site's and tells the site; E_UNEXPECTED when the site's
    // answers stopped it (the control is then not active, or active by a nested activation).
    HRESULT OpenWindow(const CallOut& call, IOleInPlaceSite* site, const RECTL* position);
    void ReadUserMode();
    void MarkChanged();
    HRESULT ReadProperty(const PersistedProperty& property, VARIANT* value);
    HRESULT WriteProperty(const PersistedProperty& property, VARIANT& value);

    const ControlClass& class_;
    CComPtr<IOleClientSite> site_;
    CComPtr<IOleInPlaceSite> inPlaceSite_;
    CComPtr<IAdviseSink> viewSink_;
    DWORD viewAspects_ = 0;
    DWORD viewFlags_ = 0;
    std::vector<std::pair<DWORD, CComPtr<IAdviseSink>>> oleSinks_;
    DWORD nextOleSink_ = 1;
    QPointer<QWidget> window_;
    SIZEL extent_;
    bool userMode_ = false;
    bool dirty_ = false;
    uint64_t changes_ = 0; // counts changes, so that a save tells one made while it wrote
    bool uiActive_ = false;
    int freezeCount_ = 0;
    ConnectionPoint* events_ = nullptr;
    ConnectionPoint* propertyNotify_ = nullptr;
};

} // namespace uilib
