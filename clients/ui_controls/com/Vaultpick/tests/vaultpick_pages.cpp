/*
 * Test doubles for the page-hosting code: scripted user pages, a factory for repository pages
 * registered with COM, an info object and an event sink. Each stub takes its answers from a
 * PageScript or SinkScript owned by the test. It records the calls it receives in that script's
 * log or fields, so the test checks behaviour by reading the script afterwards. MakePage builds a
 * plain user page. RegisterRepositoryPage points a static factory at a script and registers it, so
 * that creating CLSID_EnterprisePageInfo yields a page that also answers ISEnterprisePageInfo;
 * RevokeRepositoryPage removes that registration. Stubs keep only raw pointers to their script, so
 * the script must outlive them.
 */
#include "vaultpick_pages.h"

#include "com/ole.h"
#include "com/runtime.h"
#include "com/tests/counted_client.h"
#include "com/variant.h"
#include "uilib/control/control_base.h"
#include "uilib/gdi/device.h"
#include "uilib/ole_picture.h"

#include <QListWidget>

#include <algorithm>

namespace vaultpick_test
{
// Counts log entries that match exactly, so entries with arguments need the full text: after
// OnViewChanged(3) is called twice, count("OnViewChanged(3)") is 2 and count("OnViewChanged") is
// 0.
int PageScript::count(const std::string& call) const
{
    return int(std::count(log.begin(), log.end(), call));
}

namespace
{
// The page's control: a list of documents in its own window.
const uilib::ControlClass listClass{
    com::Guid("{0C9E6B21-5A3D-4E7F-8B12-3D4C5E6F7A81}"), GUID_NULL, {}, SIZEL{5080, 2540}};

// A control with no painting whose window is a QListWidget named pageList holding three fixed file
// names, so tests can find the hosted window by its object name.
class ListControl : public com::ObjectRoot, public uilib::ControlBase
{
  public:
    ListControl() : ControlBase(listClass) {}
    void* FindInterface(REFIID iid)
    {
        // IUnknown is answered through IOleObject so the object has a single identity pointer;
        // every other interface goes to the control base's lookup.
        return iid == IUnknown::iid ? static_cast<IOleObject*>(this) : FindControlInterface(iid);
    }

  protected:
    HRESULT OnDraw(HDC, const RECTL&) override { return S_OK; }
    QWidget* CreateControlWindow(QWidget* parent) override
    {
        auto* list = new QListWidget(parent);
        list->setObjectName(QStringLiteral("pageList"));
        list->addItems(
            {QStringLiteral("Quarterly.rpt"), QStringLiteral("Sites.rpt"), QStringLiteral("Units.rpt")});
        return list;
    }
};

// Draws a 32x32 transparent image with a filled block over x 4..27 and y 6..27, whose top four
// rows (y 6..9) are darker. It then wraps the image as an icon picture created with fOwn TRUE, so
// the picture owns the icon handle.
CComPtr<IPictureDisp> MakeIcon()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 6; y < 28; ++y)
        for (int x = 4; x < 28; ++x)
            image.setPixelColor(x, y, y < 10 ? QColor(30, 90, 170) : QColor(70, 140, 220));
    PICTDESC description{};
    description.cbSizeofstruct = sizeof description;
    description.picType = PICTYPE_ICON;
    description.icon.hicon = uilib::CreateIconFromImage(image);
    CComPtr<IPictureDisp> picture;
    OleCreatePictureIndirect(&description, IPictureDisp::iid, TRUE, reinterpret_cast<void**>(picture.out()));
    return picture;
}

// Copies the whole string into a new BSTR owned by the caller; its length comes from size(), so
// embedded nulls survive. A null out pointer gives E_POINTER.
HRESULT Text(const std::u16string& text, BSTR* out)
{
    if (!out)
        return E_POINTER;
    *out = SysAllocStringLen(text.data(), UINT(text.size()));
    return S_OK;
}

// Always serves the user-page interface, but serves ISEnterprisePageInfo only when made with
// repository true, so a query for it fails on plain pages.
class StubPage : public com::ObjectRoot, public ISVaultpickUserPageInfo, public ISEnterprisePageInfo
{
  public:
    void* FindInterface(REFIID iid)
    {
        if (iid == ISEnterprisePageInfo::iid)
            return repository_ ? static_cast<ISEnterprisePageInfo*>(this) : nullptr;
        return com::FindIn<StubPage, ISVaultpickUserPageInfo>(this, iid);
    }
    // Must run before any interface method, since every method that reads the script dereferences
    // s_.
    void Init(PageScript& script, bool repository)
    {
        s_ = &script;
        repository_ = repository;
    }

    HRESULT get_Options(LONG* options) override { return *options = s_->options, S_OK; }
    HRESULT get_Icon(IPictureDisp** icon) override
    {
        *icon = nullptr;
        // The icon is built only when the script asks for one; otherwise the call still succeeds
        // with a null picture.
        if (s_->icon)
            *icon = MakeIcon().Detach();
        return S_OK;
    }
    HRESULT get_PageName(BSTR* name) override { return Text(s_->name, name); }
    HRESULT get_ActiveXControl(IUnknown** control) override
    {
        *control = nullptr;
        // A failing controlResult takes priority over the control flag. With control false the
        // page reports success and a null control.
        if (FAILED(s_->controlResult))
            return s_->controlResult;
        if (!s_->control)
            return S_OK;
        return com::Create<ListControl>(nullptr, IUnknown::iid, reinterpret_cast<void**>(control));
    }
    HRESULT get_PathName(BSTR* path) override { return Text(s_->path, path); }
    HRESULT get_FileName(BSTR* file) override { return Text(s_->file, file); }
    HRESULT get_SelectedObject(VARIANT* selected) override
    {
        // VariantCopy clears its destination first, so the output is initialised before copying;
        // the script keeps its own value.
        VariantInit(selected);
        return VariantCopy(selected, &s_->selected);
    }
    HRESULT Dispose() override { return s_->log.push_back("Dispose"), S_OK; }
    HRESULT OnViewChanged(LONG view) override
    {
        s_->log.push_back("OnViewChanged(" + std::to_string(view) + ")");
        return S_OK;
    }
    // Stores the host window so the test can check where the page's control was placed.
    HRESULT OnControlHosted(HWND host, LONG mode) override
    {
        s_->host = host;
        s_->log.push_back("OnControlHosted(" + std::to_string(mode) + ")");
        return S_OK;
    }
    HRESULT CheckIfFileExists(BSTR, BSTR, VARIANT_BOOL* exists) override
    {
        *exists = s_->exists ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT AddListener(ISVaultpickUserPageListener* listener) override
    {
        // The listener reference is held in the script. RemoveListener drops whatever listener is
        // held, whatever pointer it is given.
        s_->listener = listener;
        s_->log.push_back("AddListener");
        return S_OK;
    }
    HRESULT RemoveListener(ISVaultpickUserPageListener*) override
    {
        s_->listener.Release();
        s_->log.push_back("RemoveListener");
        return S_OK;
    }
    HRESULT CreateFolder() override { return s_->log.push_back("CreateFolder"), S_OK; }

    // The repository page's settings.
    HRESULT get_EnterpriseSession(IUnknown** session) override { return *session = nullptr, S_OK; }
    HRESULT put_EnterpriseSession(IUnknown*) override { return S_OK; }
    HRESULT put_Filter(BSTR filter) override
    {
        s_->filterSet = true;
        // A null BSTR and an empty one both leave filter empty; only filterNull tells them apart.
        s_->filterNull = filter == nullptr;
        s_->filter = filter ? std::u16string(filter, SysStringLen(filter)) : std::u16string();
        return S_OK;
    }
    HRESULT put_LatestVersionVKOnly(VARIANT_BOOL) override { return S_OK; }
    HRESULT get_LatestVersionVKOnly(VARIANT_BOOL* latest) override { return *latest = VARIANT_TRUE, S_OK; }
    HRESULT Init() override { return S_OK; }
    HRESULT put_MultiColumn(VARIANT_BOOL multi) override { return s_->multiColumn = multi != 0, S_OK; }
    HRESULT get_MultiColumn(VARIANT_BOOL* multi) override
    {
        return *multi = s_->multiColumn ? VARIANT_TRUE : VARIANT_FALSE, S_OK;
    }
    HRESULT AddColumn(BSTR header, BSTR property) override
    {
        // Records each column as "header=property"; for example, AddColumn("Title", "SI_NAME")
        // adds u"Title=SI_NAME".
        s_->columns.push_back(std::u16string(header, SysStringLen(header)) + u"=" +
                              std::u16string(property, SysStringLen(property)));
        return S_OK;
    }
    HRESULT put_MoreProperties(BSTR) override { return S_OK; }

  private:
    PageScript* s_ = nullptr;
    bool repository_ = false;
};

// Creates and initialises the page, then takes a counted reference to its user-page interface.
// script.self gets a raw copy of that pointer, so tests can compare identity with what the host
// hands out without keeping the page alive.
CComPtr<ISVaultpickUserPageInfo> Make(PageScript& script, bool repository)
{
    com::Object<StubPage>* page = nullptr;
    com::Object<StubPage>::Make(&page);
    page->Init(script, repository);
    CComPtr<ISVaultpickUserPageInfo> held;
    page->QueryInterface(ISVaultpickUserPageInfo::iid, reinterpret_cast<void**>(held.out()));
    script.self = held.get();
    return held;
}

// Makes repository pages over one script; lives in static storage, never counted down.
class RepositoryFactory : public comtest::CountedClient<IClassFactory>
{
  public:
    // Shared by every page this factory creates; the latest RegisterRepositoryPage call decides
    // which script that is.
    PageScript* script = nullptr;
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // The temporary from Make is released after QueryInterface, so the caller's reference is
        // what keeps the new page alive.
        return Make(*script, true)->QueryInterface(iid, object);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
} repositoryFactory;

class InfoObject : public com::ObjectRoot, public recording::NoDispatch<IInfoObject>
{
  public:
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<InfoObject, IInfoObject, com::Via<IDispatch, IInfoObject>>(this, iid);
    }
    std::u16string kind;
    HRESULT GetProperty(BSTR name, VARIANT* value) override
    {
        // Any other property name gives E_INVALIDARG and leaves value untouched.
        if (std::u16string_view(name) != u"SI_PROGID")
            return E_INVALIDARG;
        value->vt = VT_BSTR;
        value->bstrVal = SysAllocStringLen(kind.data(), UINT(kind.size()));
        return S_OK;
    }
    HRESULT SetProperty(BSTR, VARIANT) override { return E_NOTIMPL; }
    HRESULT GetId(LONG* id) override { return *id = 7, S_OK; }
    HRESULT GetParentId(LONG* id) override { return *id = 1, S_OK; }
    HRESULT GetTitle(BSTR* title) override { return Text(u"Quarterly", title); }
    HRESULT SetTitle(BSTR) override { return E_NOTIMPL; }
    HRESULT GetCuid(BSTR* cuid) override { return Text(u"AaBb7", cuid); }
    HRESULT GetProgId(BSTR* progId) override { return Text(kind, progId); }
    HRESULT GetPluginObject(LONG, IDispatch**) override { return E_NOTIMPL; }
    HRESULT GetOwnerList(IInfoObjectList**) override { return E_NOTIMPL; }
    HRESULT SetParent(LONG, LONG, VARIANT) override { return E_NOTIMPL; }
    HRESULT GetFiles(IInfoObjectFiles**) override { return E_NOTIMPL; }
    HRESULT GetRights(IInfoObjectRights**) override { return E_NOTIMPL; }
};

// Event sink that answers the events interface id with its IDispatch, so the connection point's
// Advise accepts it.
class Sink : public com::ObjectRoot, public IDispatch
{
  public:
    void* FindInterface(REFIID iid)
    {
        if (iid == DIID__ISVaultpickEvents)
            return static_cast<IDispatch*>(this);
        return com::FindIn<Sink, IDispatch>(this, iid);
    }
    SinkScript* s = nullptr;
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override
    {
        // Only the events member with exactly three arguments is handled; anything else reports
        // DISP_E_MEMBERNOTFOUND.
        if (id != DISPID_ISVaultpickEventsEnum || params->cArgs != 3)
            return DISP_E_MEMBERNOTFOUND;
        // Arguments arrive last first.
        const VARIANT& page = params->rgvarg[2];
        const VARIANT* object = params->rgvarg[1].pvarVal;
        VARIANT_BOOL* accept = params->rgvarg[0].pboolVal;
        // The accept flag is recorded before it may be refused, so heard shows the value the
        // control offered; object text is kept only for BSTR objects.
        HeardEvent heard{page.lVal, object->vt, {}, *accept};
        if (object->vt == VT_BSTR)
            heard.objectText.assign(object->bstrVal, SysStringLen(object->bstrVal));
        s->heard.push_back(heard);
        if (s->refuse)
            *accept = VARIANT_FALSE;
        return S_OK;
    }
};
} // namespace

CComPtr<ISVaultpickUserPageInfo> MakePage(PageScript& script)
{
    return Make(script, false);
}

// Registration is multiple-use, so every creation of the class in this process goes through the
// same factory and script until the returned cookie is revoked.
DWORD RegisterRepositoryPage(PageScript& script)
{
    repositoryFactory.script = &script;
    DWORD cookie = 0;
    CoRegisterClassObject(CLSID_EnterprisePageInfo, static_cast<IClassFactory*>(&repositoryFactory),
                          CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    return cookie;
}

void RevokeRepositoryPage(DWORD cookie)
{
    CoRevokeClassObject(cookie);
}

CComPtr<IDispatch> MakeInfoObject(const std::u16string& kind)
{
    com::Object<InfoObject>* object = nullptr;
    com::Object<InfoObject>::Make(&object);
    object->kind = kind;
    CComPtr<IDispatch> held;
    object->QueryInterface(IDispatch::iid, reinterpret_cast<void**>(held.out()));
    return held;
}

// Advise gives the connection point its own reference to the sink; held is released on return, so
// the control keeps the sink alive. The cookie is discarded, so the sink stays connected until the
// control drops it, and the script must outlive that connection.
void ConnectSink(IUnknown* control, SinkScript& script)
{
    com::Object<Sink>* sink = nullptr;
    com::Object<Sink>::Make(&sink);
    sink->s = &script;
    CComPtr<IUnknown> held;
    sink->QueryInterface(IUnknown::iid, reinterpret_cast<void**>(held.out()));
    CComPtr<IConnectionPointContainer> container;
    control->QueryInterface(IConnectionPointContainer::iid, reinterpret_cast<void**>(container.out()));
    CComPtr<IConnectionPoint> point;
    container->FindConnectionPoint(DIID__ISVaultpickEvents,
                                   reinterpret_cast<IConnectionPoint**>(point.out()));
    DWORD cookie = 0;
    point->Advise(held.get(), &cookie);
}
} // namespace vaultpick_test
